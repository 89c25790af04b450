/*
 * Walks a capture's calls in order and issues each one again, turning stored floats back into the
 * integers GL wants and finding matrices and images by the index kept in Arg. Texture names go
 * through names_, which outlives a single Play. A capture that only binds textures therefore needs
 * the capture that generated them played first on the same TReplayer.
 */
#include "bench/replay.h"

// Every operation of the GL list is replayed: a call added to the list and not here does not
// compile.
#pragma GCC diagnostic error "-Wswitch"

using gl_capture::TOp;

// A name not generated here, or already deleted, gives 0: binding that selects the default
// texture, and deleting it is ignored by GL.
GLuint TReplayer::Name(uint32_t captured) {
    return captured < names_.size() ? names_[captured] : 0;
}

void TReplayer::Play(const gl_capture::TCapture& capture) {
    for (const gl_capture::TCall& call : capture.Calls) {
        const float* v = call.V;
        switch (call.Op) {
            case TOp::glColor4fv:
                glColor4fv(v);
                break;
            case TOp::glVertex2f:
                glVertex2f(v[0], v[1]);
                break;
            case TOp::glTexCoord2f:
                glTexCoord2f(v[0], v[1]);
                break;
            case TOp::glBegin:
                glBegin(call.Arg);
                break;
            case TOp::glEnd:
                glEnd();
                break;
            case TOp::glBindTexture:
                glBindTexture(GL_TEXTURE_2D, Name(call.Arg));
                break;
            case TOp::glViewport:
                glViewport(GLint(v[0]), GLint(v[1]), GLsizei(v[2]), GLsizei(v[3]));
                break;
            case TOp::glClearColor:
                glClearColor(v[0], v[1], v[2], v[3]);
                break;
            case TOp::glClear:
                glClear(call.Arg);
                break;
            case TOp::glEnable:
                glEnable(call.Arg);
                break;
            case TOp::glDisable:
                glDisable(call.Arg);
                break;
            case TOp::glBlendFunc:
                // The destination factor was captured as a float; blend enums are small enough to
                // come back exactly.
                glBlendFunc(call.Arg, GLenum(v[0]));
                break;
            case TOp::glMatrixMode:
                glMatrixMode(call.Arg);
                break;
            case TOp::glLoadMatrixf:
                glLoadMatrixf(capture.Matrices[call.Arg].data());
                break;
            case TOp::glPixelStorei:
                glPixelStorei(call.Arg, GLint(v[0]));
                break;
            case TOp::glTexImage2D: {
                const gl_capture::TImage& image = capture.Images[call.Arg];
                // An image captured with null pixels has an empty Rgba: 64 by 32 would need 8192
                // bytes and has 0. Passing null then allocates the texture without reading beyond
                // the vector.
                const bool whole =
                    image.Rgba.size() == size_t(image.Width) * size_t(image.Height) * 4;
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.Width, image.Height, 0, GL_RGBA,
                             GL_UNSIGNED_BYTE, whole ? image.Rgba.data() : nullptr);
                break;
            }
            case TOp::glTexParameteri:
                glTexParameteri(GL_TEXTURE_2D, call.Arg, GLint(v[0]));
                break;
            case TOp::glGenTextures: {
                GLuint name = 0;
                glGenTextures(1, &name);
                // Captured name 3 on an empty table makes four entries, the unused ones 0.
                if (call.Arg >= names_.size()) names_.resize(call.Arg + 1, 0);
                names_[call.Arg] = name;
                break;
            }
            case TOp::glDeleteTextures: {
                const GLuint name = Name(call.Arg);
                glDeleteTextures(1, &name);
                // Forgotten here because GL may give the same name to a later texture.
                if (call.Arg < names_.size()) names_[call.Arg] = 0;
                break;
            }
            // null_gl doesn't record this call, so there is nothing to issue.
            case TOp::glGetError:
                break;
        }
    }
}
