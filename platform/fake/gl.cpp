// OpenGL 1.1 for the tests: every call of platform/gl_api.h, logged with its values, plus the
// state a test reads back (vertices with their colour and texture coordinate, uploaded textures,
// the error queue). Draws nothing.
#include <algorithm>
#include <deque>
#include <initializer_list>

#include "platform/fake/fake.h"
#include "platform/fake/fake_platform.h"
#include "platform/gl_layer.h"

namespace fake {
namespace {

// Records GL calls and the little state that later calls depend on. Colour and texture coordinate
// are held until glVertex2f copies them into a vertex, and the bound name picks the texture record
// that glTexImage2D and glTexParameteri write to. Errors come only from PushGlError and leave
// through glGetError. The entry points pass their arguments to Log, which drops them while
// recording is off, though colour, binding and textures are still tracked then.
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

// Takes vectors, for argument lists whose length is known only at run time or that are copied from
// a pointer.
void Log(const char* name, std::vector<int64_t> ints, std::vector<double> reals) {
    if (Recording()) Record({name, std::move(ints), std::move(reals), {}});
}

void AddVertex(float x, float y) {
    auto& state = State();
    // Vertices stop piling up while recording is off. The colour and coordinate are still updated
    // then, so the first vertex after recording resumes carries the current ones.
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

// A name appears here at its first upload or parameter, not at glGenTextures.
const std::map<GLuint, Texture>& Textures() {
    return State().textures;
}

void PushGlError(GLenum error) {
    State().errors.push_back(error);
}

GLint UnpackAlignment() {
    return State().unpackAlignment;
}

}  // namespace fake

void platform_fake::ResetGl() {
    // Names start again from 1. References handed out earlier by Vertices and Textures still refer
    // to the same containers, now empty.
    fake::State() = fake::Gl{};
}

// The bodies of the calls in platform/gl_api.h; platform/gl_layer.h makes the entry points.
using fake::Log;

void gl_layer::glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    Log("glViewport", {x, y, width, height});
}

void gl_layer::glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
    Log("glClearColor", {}, {r, g, b, a});
}

void gl_layer::glClear(GLbitfield mask) {
    Log("glClear", {mask});
}

void gl_layer::glEnable(GLenum cap) {
    Log("glEnable", {cap});
}

void gl_layer::glDisable(GLenum cap) {
    Log("glDisable", {cap});
}

void gl_layer::glBlendFunc(GLenum source, GLenum destination) {
    Log("glBlendFunc", {source, destination});
}

void gl_layer::glMatrixMode(GLenum mode) {
    Log("glMatrixMode", {mode});
}

void gl_layer::glLoadMatrixf(const GLfloat* m) {
    // The caller's pointer must cover 16 floats; they are logged in memory order.
    Log("glLoadMatrixf", {}, std::vector<double>(m, m + 16));
}

void gl_layer::glBegin(GLenum mode) {
    Log("glBegin", {mode});
}

void gl_layer::glEnd() {
    Log("glEnd", {});
}

void gl_layer::glColor4fv(const GLfloat* v) {
    std::copy(v, v + 4, fake::State().colour);
    Log("glColor4fv", {}, {v[0], v[1], v[2], v[3]});
}

void gl_layer::glTexCoord2f(GLfloat s, GLfloat t) {
    fake::State().texCoord[0] = s;
    fake::State().texCoord[1] = t;
    Log("glTexCoord2f", {}, {s, t});
}

void gl_layer::glVertex2f(GLfloat x, GLfloat y) {
    fake::AddVertex(x, y);
    Log("glVertex2f", {}, {x, y});
}

void gl_layer::glPixelStorei(GLenum name, GLint value) {
    if (name == GL_UNPACK_ALIGNMENT) fake::State().unpackAlignment = value;
    Log("glPixelStorei", {name, value});
}

void gl_layer::glGenTextures(GLsizei n, GLuint* textures) {
    // Names are never reused before a reset, even after deletion: asking for 2 and then 1 gives 1,
    // 2 and then 3. Name 0 is never handed out.
    for (GLsizei i = 0; i < n; ++i) textures[i] = fake::State().nextTexture++;
    Log("glGenTextures", {n});
}

void gl_layer::glDeleteTextures(GLsizei n, const GLuint* textures) {
    // The count goes first, then the names: deleting 5 and 6 logs 2, 5, 6. Erasing a name that has
    // no record does nothing.
    std::vector<int64_t> ints{n};
    for (GLsizei i = 0; i < n; ++i) {
        ints.push_back(textures[i]);
        fake::State().textures.erase(textures[i]);
    }
    Log("glDeleteTextures", ints, {});
}

void gl_layer::glBindTexture(GLenum target, GLuint texture) {
    fake::State().bound = texture;
    Log("glBindTexture", {target, texture});
}

void gl_layer::glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                            GLsizei height, GLint border, GLenum format, GLenum type,
                            const GLvoid* pixels) {
    Log("glTexImage2D", {target, level, internalFormat, width, height, border, format, type});
    // Indexing creates the record if the bound name has none yet, name 0 included.
    auto& texture = fake::State().textures[fake::State().bound];
    texture.Width = width;
    texture.Height = height;
    const auto* bytes = static_cast<const uint8_t*>(pixels);
    if (bytes != nullptr && width > 0 && height > 0) {
        // Four bytes a pixel are read with no gap between rows, whatever format and type say, so a
        // 2 x 3 upload needs 24 readable bytes. The copy lets the caller free its pixels
        // afterwards. The cast to size_t comes first so that the product is not computed in int.
        texture.Texels.assign(bytes, bytes + static_cast<size_t>(width) * height * 4);
    }
}

void gl_layer::glTexParameteri(GLenum target, GLenum name, GLint value) {
    fake::State().textures[fake::State().bound].Parameters[name] = value;
    Log("glTexParameteri", {target, name, value});
}

GLenum gl_layer::glGetError() {
    Log("glGetError", {});
    auto& errors = fake::State().errors;
    // Each call takes one error, so a loop that reads until GL_NO_ERROR ends once the pushed ones
    // are used up.
    if (errors.empty()) return GL_NO_ERROR;
    GLenum error = errors.front();
    errors.pop_front();
    return error;
}
