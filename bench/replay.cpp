#include "bench/replay.h"

using gl_capture::TOp;

GLuint TReplayer::Name(uint32_t captured) {
    return captured < names_.size() ? names_[captured] : 0;
}

void TReplayer::Play(const gl_capture::TCapture& capture) {
    for (const gl_capture::TCall& call : capture.Calls) {
        const float* v = call.V;
        switch (call.Op) {
            case TOp::Color4f:
                glColor4fv(v);
                break;
            case TOp::Vertex2f:
                glVertex2f(v[0], v[1]);
                break;
            case TOp::TexCoord2f:
                glTexCoord2f(v[0], v[1]);
                break;
            case TOp::Begin:
                glBegin(call.Arg);
                break;
            case TOp::End:
                glEnd();
                break;
            case TOp::BindTexture:
                glBindTexture(GL_TEXTURE_2D, Name(call.Arg));
                break;
            case TOp::Viewport:
                glViewport(GLint(v[0]), GLint(v[1]), GLsizei(v[2]), GLsizei(v[3]));
                break;
            case TOp::ClearColor:
                glClearColor(v[0], v[1], v[2], v[3]);
                break;
            case TOp::Clear:
                glClear(call.Arg);
                break;
            case TOp::Enable:
                glEnable(call.Arg);
                break;
            case TOp::Disable:
                glDisable(call.Arg);
                break;
            case TOp::BlendFunc:
                glBlendFunc(call.Arg, GLenum(v[0]));
                break;
            case TOp::MatrixMode:
                glMatrixMode(call.Arg);
                break;
            case TOp::LoadMatrixf:
                glLoadMatrixf(capture.Matrices[call.Arg].data());
                break;
            case TOp::PixelStorei:
                glPixelStorei(call.Arg, GLint(v[0]));
                break;
            case TOp::TexImage2D: {
                const gl_capture::TImage& image = capture.Images[call.Arg];
                const bool whole =
                    image.Rgba.size() == size_t(image.Width) * size_t(image.Height) * 4;
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.Width, image.Height, 0, GL_RGBA,
                             GL_UNSIGNED_BYTE, whole ? image.Rgba.data() : nullptr);
                break;
            }
            case TOp::TexParameteri:
                glTexParameteri(GL_TEXTURE_2D, call.Arg, GLint(v[0]));
                break;
            case TOp::GenTextures: {
                GLuint name = 0;
                glGenTextures(1, &name);
                if (call.Arg >= names_.size()) names_.resize(call.Arg + 1, 0);
                names_[call.Arg] = name;
                break;
            }
            case TOp::DeleteTextures: {
                const GLuint name = Name(call.Arg);
                glDeleteTextures(1, &name);
                if (call.Arg < names_.size()) names_[call.Arg] = 0;
                break;
            }
        }
    }
}
