// OpenGL 1.1 for the tests: every call the game makes, logged with its values, plus the state a
// test reads back (vertices with their colour and texture coordinate, uploaded textures, the
// error queue). Draws nothing.
#include <algorithm>
#include <deque>
#include <initializer_list>

#include "platform/fake/fake.h"

namespace fake {
namespace {

struct Gl {
    std::vector<Vertex> vertices;
    std::map<GLuint, Texture> textures;
    std::deque<GLenum> errors;
    GLuint nextTexture = 1;
    GLuint bound = 0;
    GLint unpackAlignment = 4;
    float colour[4] = {1, 1, 1, 1};
    float texCoord[2] = {0, 0};
};

Gl& State() {
    static Gl gl;
    return gl;
}

// Nothing is built while recording is off: a soak or a benchmark makes a thousand calls a frame.
void Log(const char* name, std::initializer_list<int64_t> ints,
         std::initializer_list<double> reals = {}) {
    if (Recording()) Record({name, ints, reals, {}});
}

void Log(const char* name, std::vector<int64_t> ints, std::vector<double> reals) {
    if (Recording()) Record({name, std::move(ints), std::move(reals), {}});
}

void AddVertex(float x, float y) {
    auto& state = State();
    if (!Recording()) return;
    state.vertices.push_back({x, y, state.colour[0], state.colour[1], state.colour[2],
                              state.colour[3], state.texCoord[0], state.texCoord[1]});
}

}  // namespace

const std::vector<Vertex>& Vertices() {
    return State().vertices;
}

void ClearVertices() {
    State().vertices.clear();
}

const std::map<GLuint, Texture>& Textures() {
    return State().textures;
}

void PushGlError(GLenum error) {
    State().errors.push_back(error);
}

GLint UnpackAlignment() {
    return State().unpackAlignment;
}

namespace detail {

void ResetGl() {
    State() = Gl{};
}

}  // namespace detail
}  // namespace fake

using fake::Log;

extern "C" {

void GLAPIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    Log("glViewport", {x, y, width, height});
}

void GLAPIENTRY glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
    Log("glClearColor", {}, {r, g, b, a});
}

void GLAPIENTRY glClear(GLbitfield mask) {
    Log("glClear", {mask});
}

void GLAPIENTRY glEnable(GLenum cap) {
    Log("glEnable", {cap});
}

void GLAPIENTRY glDisable(GLenum cap) {
    Log("glDisable", {cap});
}

void GLAPIENTRY glBlendFunc(GLenum source, GLenum destination) {
    Log("glBlendFunc", {source, destination});
}

void GLAPIENTRY glMatrixMode(GLenum mode) {
    Log("glMatrixMode", {mode});
}

void GLAPIENTRY glLoadMatrixf(const GLfloat* m) {
    Log("glLoadMatrixf", {}, std::vector<double>(m, m + 16));
}

void GLAPIENTRY glBegin(GLenum mode) {
    Log("glBegin", {mode});
}

void GLAPIENTRY glEnd() {
    Log("glEnd", {});
}

void GLAPIENTRY glColor4fv(const GLfloat* v) {
    std::copy(v, v + 4, fake::State().colour);
    Log("glColor4fv", {}, {v[0], v[1], v[2], v[3]});
}

void GLAPIENTRY glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    const GLfloat v[4] = {r, g, b, a};
    std::copy(v, v + 4, fake::State().colour);
    Log("glColor4f", {}, {r, g, b, a});
}

void GLAPIENTRY glVertex2f(GLfloat x, GLfloat y) {
    fake::AddVertex(x, y);
    Log("glVertex2f", {}, {x, y});
}

void GLAPIENTRY glVertex2fv(const GLfloat* v) {
    fake::AddVertex(v[0], v[1]);
    Log("glVertex2fv", {}, {v[0], v[1]});
}

void GLAPIENTRY glTexCoord2f(GLfloat s, GLfloat t) {
    fake::State().texCoord[0] = s;
    fake::State().texCoord[1] = t;
    Log("glTexCoord2f", {}, {s, t});
}

void GLAPIENTRY glPixelStorei(GLenum name, GLint value) {
    if (name == GL_UNPACK_ALIGNMENT) fake::State().unpackAlignment = value;
    Log("glPixelStorei", {name, value});
}

void GLAPIENTRY glGenTextures(GLsizei n, GLuint* textures) {
    for (GLsizei i = 0; i < n; ++i) textures[i] = fake::State().nextTexture++;
    Log("glGenTextures", {n});
}

void GLAPIENTRY glDeleteTextures(GLsizei n, const GLuint* textures) {
    std::vector<int64_t> ints{n};
    for (GLsizei i = 0; i < n; ++i) {
        ints.push_back(textures[i]);
        fake::State().textures.erase(textures[i]);
    }
    Log("glDeleteTextures", ints, {});
}

void GLAPIENTRY glBindTexture(GLenum target, GLuint texture) {
    fake::State().bound = texture;
    Log("glBindTexture", {target, texture});
}

void GLAPIENTRY glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                             GLsizei height, GLint border, GLenum format, GLenum type,
                             const GLvoid* pixels) {
    Log("glTexImage2D", {target, level, internalFormat, width, height, border, format, type});
    auto& texture = fake::State().textures[fake::State().bound];
    texture.Width = width;
    texture.Height = height;
    const auto* bytes = static_cast<const uint8_t*>(pixels);
    if (bytes != nullptr && width > 0 && height > 0) {
        texture.Texels.assign(bytes, bytes + static_cast<size_t>(width) * height * 4);
    }
}

void GLAPIENTRY glTexParameteri(GLenum target, GLenum name, GLint value) {
    fake::State().textures[fake::State().bound].Parameters[name] = value;
    Log("glTexParameteri", {target, name, value});
}

GLenum GLAPIENTRY glGetError() {
    Log("glGetError", {});
    auto& errors = fake::State().errors;
    if (errors.empty()) return GL_NO_ERROR;
    GLenum error = errors.front();
    errors.pop_front();
    return error;
}

}  // extern "C"
