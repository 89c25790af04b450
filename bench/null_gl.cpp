// OpenGL 1.1 entry points that the game calls, doing nothing: it stands in for the fake's GL in
// the frame benchmark, whose recording would be timed along with the game. Texture names are
// handed out and glGetError reports no error, so that building the font atlases succeeds.
#include "bench/null_gl.h"

#include "platform/fake/fake.h"

namespace null_gl {
namespace {

struct TCapture {
    bool on = false;
    std::vector<TCall> calls;
    GLuint nextTexture = 1;
};

TCapture& State() {
    static TCapture capture;
    return capture;
}

void Keep(TOp op, GLenum arg = 0, GLfloat a = 0, GLfloat b = 0, GLfloat c = 0, GLfloat d = 0) {
    if (State().on) State().calls.push_back({op, arg, {a, b, c, d}});
}

}  // namespace

void StartCapture() {
    State().calls.clear();
    State().on = true;
}

std::vector<TCall> StopCapture() {
    State().on = false;
    return std::move(State().calls);
}

}  // namespace null_gl

// The fake's Reset clears every area, this one included.
namespace fake::detail {
void ResetGl() {
    null_gl::State() = {};
}
}  // namespace fake::detail

using null_gl::Keep;
using null_gl::TOp;

extern "C" {

void GLAPIENTRY glViewport(GLint, GLint, GLsizei, GLsizei) {
    Keep(TOp::Other);
}
void GLAPIENTRY glClearColor(GLclampf, GLclampf, GLclampf, GLclampf) {
    Keep(TOp::Other);
}
void GLAPIENTRY glClear(GLbitfield) {
    Keep(TOp::Other);
}
void GLAPIENTRY glEnable(GLenum) {
    Keep(TOp::Other);
}
void GLAPIENTRY glDisable(GLenum) {
    Keep(TOp::Other);
}
void GLAPIENTRY glBlendFunc(GLenum, GLenum) {
    Keep(TOp::Other);
}
void GLAPIENTRY glMatrixMode(GLenum) {
    Keep(TOp::Other);
}
void GLAPIENTRY glLoadMatrixf(const GLfloat*) {
    Keep(TOp::Other);
}
void GLAPIENTRY glBegin(GLenum mode) {
    Keep(TOp::Begin, mode);
}
void GLAPIENTRY glEnd() {
    Keep(TOp::End);
}
void GLAPIENTRY glColor4fv(const GLfloat* v) {
    Keep(TOp::Color4fv, 0, v[0], v[1], v[2], v[3]);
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
void GLAPIENTRY glPixelStorei(GLenum, GLint) {
    Keep(TOp::Other);
}
void GLAPIENTRY glGenTextures(GLsizei n, GLuint* textures) {
    for (GLsizei i = 0; i < n; ++i) textures[i] = null_gl::State().nextTexture++;
}
void GLAPIENTRY glDeleteTextures(GLsizei, const GLuint*) {}
void GLAPIENTRY glBindTexture(GLenum, GLuint texture) {
    Keep(TOp::BindTexture, texture);
}
void GLAPIENTRY glTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                             const GLvoid*) {}
void GLAPIENTRY glTexParameteri(GLenum, GLenum, GLint) {}
GLenum GLAPIENTRY glGetError() {
    return GL_NO_ERROR;
}

}  // extern "C"
