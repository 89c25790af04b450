// Preloaded into the game by the fault suite: the system's OpenGL as a driver whose textures may be
// at most GL_TEXTURE_LIMIT texels a side (256 where unset, as on old hardware). A larger upload
// reaches the real driver with a side it must refuse, so the error the game sees is the driver's.
#define _GNU_SOURCE
#include <GL/gl.h>
#include <dlfcn.h>
#include <stdlib.h>

typedef void (*TexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                           const void*);

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                  GLint border, GLenum format, GLenum type, const void* pixels) {
    static TexImage2D real = NULL;
    if (real == NULL) real = (TexImage2D)dlsym(RTLD_NEXT, "glTexImage2D");
    const char* limitText = getenv("GL_TEXTURE_LIMIT");
    GLsizei limit = limitText != NULL ? atoi(limitText) : 256;
    // A negative width is GL_INVALID_VALUE on every driver.
    if (width > limit || height > limit) width = -1;
    real(target, level, internalFormat, width, height, border, format, type, pixels);
}
