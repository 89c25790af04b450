// OpenGL 1.1 entry points that the game calls, doing nothing but capture when asked: they stand
// in for the fake's GL in the frame benchmark, whose recording would be timed along with the
// game. Texture names are handed out and glGetError reports no error, so that building the font
// atlases succeeds. Outside a capture each call tests one plain flag.
#include "bench/null_gl.h"

#include <utility>

#include "platform/fake/fake.h"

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
namespace fake::detail {
void ResetGl() {
    null_gl::capturing = false;
    null_gl::capture = {};
    null_gl::nextTexture = 1;
}
}  // namespace fake::detail

using null_gl::Keep;
using null_gl::TOp;

extern "C" {

void GLAPIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    Keep(TOp::Viewport, 0, GLfloat(x), GLfloat(y), GLfloat(width), GLfloat(height));
}
void GLAPIENTRY glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
    Keep(TOp::ClearColor, 0, r, g, b, a);
}
void GLAPIENTRY glClear(GLbitfield mask) {
    Keep(TOp::Clear, mask);
}
void GLAPIENTRY glEnable(GLenum cap) {
    Keep(TOp::Enable, cap);
}
void GLAPIENTRY glDisable(GLenum cap) {
    Keep(TOp::Disable, cap);
}
void GLAPIENTRY glBlendFunc(GLenum source, GLenum destination) {
    Keep(TOp::BlendFunc, source, GLfloat(destination));
}
void GLAPIENTRY glMatrixMode(GLenum mode) {
    Keep(TOp::MatrixMode, mode);
}
void GLAPIENTRY glLoadMatrixf(const GLfloat* m) {
    if (!null_gl::capturing) return;
    null_gl::capture.Matrices.emplace_back(m, m + 16);
    Keep(TOp::LoadMatrixf, GLenum(null_gl::capture.Matrices.size() - 1));
}
void GLAPIENTRY glBegin(GLenum mode) {
    Keep(TOp::Begin, mode);
}
void GLAPIENTRY glEnd() {
    Keep(TOp::End);
}
void GLAPIENTRY glColor4fv(const GLfloat* v) {
    Keep(TOp::Color4f, 0, v[0], v[1], v[2], v[3]);
}
void GLAPIENTRY glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    Keep(TOp::Color4f, 0, r, g, b, a);
}
void GLAPIENTRY glVertex2f(GLfloat x, GLfloat y) {
    Keep(TOp::Vertex2f, 0, x, y);
}
void GLAPIENTRY glVertex2fv(const GLfloat* v) {
    Keep(TOp::Vertex2f, 0, v[0], v[1]);
}
void GLAPIENTRY glTexCoord2f(GLfloat s, GLfloat t) {
    Keep(TOp::TexCoord2f, 0, s, t);
}
void GLAPIENTRY glPixelStorei(GLenum name, GLint value) {
    Keep(TOp::PixelStorei, name, GLfloat(value));
}
void GLAPIENTRY glGenTextures(GLsizei n, GLuint* textures) {
    for (GLsizei i = 0; i < n; ++i) {
        textures[i] = null_gl::nextTexture++;
        Keep(TOp::GenTextures, textures[i]);
    }
}
void GLAPIENTRY glDeleteTextures(GLsizei n, const GLuint* textures) {
    for (GLsizei i = 0; i < n; ++i) Keep(TOp::DeleteTextures, textures[i]);
}
void GLAPIENTRY glBindTexture(GLenum, GLuint texture) {
    Keep(TOp::BindTexture, texture);
}
void GLAPIENTRY glTexImage2D(GLenum, GLint, GLint, GLsizei width, GLsizei height, GLint, GLenum,
                             GLenum, const GLvoid* pixels) {
    if (!null_gl::capturing) return;
    const auto* bytes = static_cast<const uint8_t*>(pixels);
    null_gl::TImage image{width, height, {}};
    if (bytes != nullptr) image.Rgba.assign(bytes, bytes + size_t(width) * size_t(height) * 4);
    null_gl::capture.Images.push_back(std::move(image));
    Keep(TOp::TexImage2D, GLenum(null_gl::capture.Images.size() - 1));
}
void GLAPIENTRY glTexParameteri(GLenum, GLenum name, GLint value) {
    Keep(TOp::TexParameteri, name, GLfloat(value));
}
GLenum GLAPIENTRY glGetError() {
    return GL_NO_ERROR;
}

}  // extern "C"
