// The OpenGL 1.1 calls Plumvane makes, each named once: the list every GL of ours follows (the
// recording fake, the benchmark's null GL, its capture and replay, the browser layer's
// JavaScript, which a test checks against this file). On Windows and Linux the system's GL
// answers them.
//
// An X-macro list: define PLUMVANE_GL(returnType, name, (parameters), (arguments)) and include
// this file; it undefines PLUMVANE_GL at the end. Each entry carries a line on what the game
// relies on. Signatures are those of <GL/gl.h>: a definition made from an entry that differs
// does not compile. Game code includes platform/gl.h, never this file.
#ifndef PLUMVANE_GL
#error "define PLUMVANE_GL(returnType, name, parameters, arguments) before including gl_api.h"
#endif

// clang-format off

// ---- The frame ---------------------------------------------------------------------------------

// The area drawn into, in pixels from the bottom left of the drawable.
PLUMVANE_GL(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
// The colour glClear fills with.
PLUMVANE_GL(void, glClearColor, (GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha), (red, green, blue, alpha))
// GL_COLOR_BUFFER_BIT only.
PLUMVANE_GL(void, glClear, (GLbitfield mask), (mask))

// ---- State -------------------------------------------------------------------------------------

// GL_BLEND and GL_TEXTURE_2D only.
PLUMVANE_GL(void, glEnable, (GLenum cap), (cap))
PLUMVANE_GL(void, glDisable, (GLenum cap), (cap))
// GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA: blending over what is drawn.
PLUMVANE_GL(void, glBlendFunc, (GLenum source, GLenum destination), (source, destination))
// GL_PROJECTION and GL_MODELVIEW; the matrices are only ever loaded whole, never multiplied.
PLUMVANE_GL(void, glMatrixMode, (GLenum mode), (mode))
// Sixteen floats, column by column.
PLUMVANE_GL(void, glLoadMatrixf, (const GLfloat* m), (m))

// ---- Quads -------------------------------------------------------------------------------------

// GL_QUADS only: four vertices a quad, x and y only.
PLUMVANE_GL(void, glBegin, (GLenum mode), (mode))
PLUMVANE_GL(void, glEnd, (), ())
// Red, green, blue, alpha from 0 to 1; the colour of the vertices that follow, and the factor a
// texture is modulated by.
PLUMVANE_GL(void, glColor4fv, (const GLfloat* v), (v))
PLUMVANE_GL(void, glTexCoord2f, (GLfloat s, GLfloat t), (s, t))
// Takes the current colour and texture coordinate with it.
PLUMVANE_GL(void, glVertex2f, (GLfloat x, GLfloat y), (x, y))

// ---- Textures ----------------------------------------------------------------------------------

// GL_UNPACK_ALIGNMENT 1: rows of any width upload packed.
PLUMVANE_GL(void, glPixelStorei, (GLenum pname, GLint param), (pname, param))
// Names never handed out before (or deleted since); never 0.
PLUMVANE_GL(void, glGenTextures, (GLsizei n, GLuint* textures), (n, textures))
PLUMVANE_GL(void, glDeleteTextures, (GLsizei n, const GLuint* textures), (n, textures))
// GL_TEXTURE_2D only.
PLUMVANE_GL(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))
// GL_TEXTURE_2D, level 0, GL_RGBA with GL_UNSIGNED_BYTE, no border: width * height * 4 bytes.
PLUMVANE_GL(void, glTexImage2D, (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const GLvoid* pixels), (target, level, internalFormat, width, height, border, format, type, pixels))
// The bound texture's filters (GL_LINEAR) and wrap modes (GL_REPEAT).
PLUMVANE_GL(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))

// ---- Errors ------------------------------------------------------------------------------------

// The oldest error not yet taken, GL_NO_ERROR once there is none left.
PLUMVANE_GL(GLenum, glGetError, (), ())

// clang-format on

#undef PLUMVANE_GL
