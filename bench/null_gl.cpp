// The calls of platform/gl_api.h, doing nothing but capture when asked: they stand in for the
// fake's GL in the frame benchmark, whose recording would be timed along with the game. Texture
// names are handed out and glGetError reports no error, so that building the font atlases
// succeeds. Outside a capture each call tests one plain flag.
#include "bench/null_gl.h"

#include <utility>

#include "platform/fake/fake.h"
#include "platform/fake/fake_platform.h"
#include "platform/gl_layer.h"

namespace null_gl {
namespace {

bool capturing = false;
TCapture capture;
GLuint nextTexture = 1;

void Keep(TOp op, GLenum arg = 0, GLfloat a = 0, GLfloat b = 0, GLfloat c = 0, GLfloat d = 0) {
    if (capturing) capture.Calls.push_back({op, arg, {a, b, c, d}});
}

}  // namespace

void StartCapture() {
    capture = {};
    capturing = true;
}

TCapture StopCapture() {
    capturing = false;
    return std::exchange(capture, {});
}

}  // namespace null_gl

// The fake's Reset clears every area, this one included.
void platform_fake::ResetGl() {
    null_gl::capturing = false;
    null_gl::capture = {};
    null_gl::nextTexture = 1;
}

using null_gl::Keep;
using null_gl::TOp;

void gl_layer::glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    Keep(TOp::glViewport, 0, GLfloat(x), GLfloat(y), GLfloat(width), GLfloat(height));
}
void gl_layer::glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
    Keep(TOp::glClearColor, 0, r, g, b, a);
}
void gl_layer::glClear(GLbitfield mask) {
    Keep(TOp::glClear, mask);
}
void gl_layer::glEnable(GLenum cap) {
    Keep(TOp::glEnable, cap);
}
void gl_layer::glDisable(GLenum cap) {
    Keep(TOp::glDisable, cap);
}
void gl_layer::glBlendFunc(GLenum source, GLenum destination) {
    Keep(TOp::glBlendFunc, source, GLfloat(destination));
}
void gl_layer::glMatrixMode(GLenum mode) {
    Keep(TOp::glMatrixMode, mode);
}
void gl_layer::glLoadMatrixf(const GLfloat* m) {
    if (!null_gl::capturing) return;
    null_gl::capture.Matrices.emplace_back(m, m + 16);
    Keep(TOp::glLoadMatrixf, GLenum(null_gl::capture.Matrices.size() - 1));
}
void gl_layer::glBegin(GLenum mode) {
    Keep(TOp::glBegin, mode);
}
void gl_layer::glEnd() {
    Keep(TOp::glEnd);
}
void gl_layer::glColor4fv(const GLfloat* v) {
    Keep(TOp::glColor4fv, 0, v[0], v[1], v[2], v[3]);
}
void gl_layer::glTexCoord2f(GLfloat s, GLfloat t) {
    Keep(TOp::glTexCoord2f, 0, s, t);
}
void gl_layer::glVertex2f(GLfloat x, GLfloat y) {
    Keep(TOp::glVertex2f, 0, x, y);
}
void gl_layer::glPixelStorei(GLenum name, GLint value) {
    Keep(TOp::glPixelStorei, name, GLfloat(value));
}
void gl_layer::glGenTextures(GLsizei n, GLuint* textures) {
    for (GLsizei i = 0; i < n; ++i) {
        textures[i] = null_gl::nextTexture++;
        Keep(TOp::glGenTextures, textures[i]);
    }
}
void gl_layer::glDeleteTextures(GLsizei n, const GLuint* textures) {
    for (GLsizei i = 0; i < n; ++i) Keep(TOp::glDeleteTextures, textures[i]);
}
void gl_layer::glBindTexture(GLenum, GLuint texture) {
    Keep(TOp::glBindTexture, texture);
}
void gl_layer::glTexImage2D(GLenum, GLint, GLint, GLsizei width, GLsizei height, GLint, GLenum,
                            GLenum, const GLvoid* pixels) {
    if (!null_gl::capturing) return;
    const auto* bytes = static_cast<const uint8_t*>(pixels);
    null_gl::TImage image{width, height, {}};
    if (bytes != nullptr) image.Rgba.assign(bytes, bytes + size_t(width) * size_t(height) * 4);
    null_gl::capture.Images.push_back(std::move(image));
    Keep(TOp::glTexImage2D, GLenum(null_gl::capture.Images.size() - 1));
}
void gl_layer::glTexParameteri(GLenum, GLenum name, GLint value) {
    Keep(TOp::glTexParameteri, name, GLfloat(value));
}
GLenum gl_layer::glGetError() {
    return GL_NO_ERROR;
}
