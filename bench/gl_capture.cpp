/*
 * Saves captured GL calls to a binary file and loads them back. Writing and reading walk the same
 * sequence: magic, section count, then for each section its name, calls, matrices and images, with
 * a 32-bit count ahead of each variable-length run. Numbers and whole TCall structs go out as they
 * lie in memory, so a change to TCall's layout or to the order on one side needs the same change
 * on the other. The FILE handle closes itself on each return path.
 */
#include "bench/gl_capture.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace gl_capture {
namespace {

// Operations are numbered in the GL list's order, so a capture is for the build that wrote it;
// bench/run makes one afresh each time.
constexpr char kMagic[8] = {'P', 'V', 'G', 'L', 'C', 'A', 'P', '2'};

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// Zero bytes succeed without a call, so the null data() an empty vector may give never reaches
// fwrite.
bool Put(FILE* file, const void* data, size_t bytes) {
    return bytes == 0 || std::fwrite(data, 1, bytes, file) == bytes;
}

bool PutCount(FILE* file, size_t count) {
    const auto value = static_cast<uint32_t>(count);
    return Put(file, &value, sizeof value);
}

bool Get(FILE* file, void* data, size_t bytes) {
    return bytes == 0 || std::fread(data, 1, bytes, file) == bytes;
}

// A count, at most the limit: a damaged file must not ask for gigabytes.
bool GetCount(FILE* file, uint32_t& count, uint32_t limit) {
    return Get(file, &count, sizeof count) && count <= limit;
}

}  // namespace

// After the first failure ok stays false and short-circuits the later writes; the loops merely run
// out.
bool Write(const std::string& path, const std::vector<TSection>& sections) {
    File file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) return false;
    bool ok = Put(file.get(), kMagic, sizeof kMagic) && PutCount(file.get(), sections.size());
    for (const TSection& section : sections) {
        const TCapture& c = section.Capture;
        ok = ok && PutCount(file.get(), section.Name.size()) &&
             Put(file.get(), section.Name.data(), section.Name.size()) &&
             PutCount(file.get(), c.Calls.size()) &&
             Put(file.get(), c.Calls.data(), c.Calls.size() * sizeof(TCall)) &&
             PutCount(file.get(), c.Matrices.size());
        for (const auto& matrix : c.Matrices) {
            // No length is stored per matrix, and the reader takes 16 floats for each, so another
            // size has to fail here.
            ok = ok && matrix.size() == 16 && Put(file.get(), matrix.data(), 16 * sizeof(float));
        }
        ok = ok && PutCount(file.get(), c.Images.size());
        for (const TImage& image : c.Images) {
            ok = ok && Put(file.get(), &image.Width, sizeof image.Width) &&
                 Put(file.get(), &image.Height, sizeof image.Height) &&
                 PutCount(file.get(), image.Rgba.size()) &&
                 Put(file.get(), image.Rgba.data(), image.Rgba.size());
        }
    }
    // Flushing brings out errors still held in stdio's buffer, since the result of the closing
    // fclose is dropped.
    return ok && std::fflush(file.get()) == 0;
}

// A failure past the header leaves sections partly filled, so use them only when this returns
// true.
bool Read(const std::string& path, std::vector<TSection>& sections) {
    File file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return false;
    char magic[sizeof kMagic];
    uint32_t count = 0;
    if (!Get(file.get(), magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0 ||
        !GetCount(file.get(), count, 64)) {
        return false;
    }
    sections.assign(count, {});
    for (TSection& section : sections) {
        TCapture& c = section.Capture;
        uint32_t n = 0;
        if (!GetCount(file.get(), n, 256)) return false;
        section.Name.resize(n);
        // n still holds the name's length in the first call; GetCount then overwrites it with the
        // number of calls.
        if (!Get(file.get(), section.Name.data(), n) || !GetCount(file.get(), n, 1 << 24)) {
            return false;
        }
        c.Calls.resize(n);
        if (!Get(file.get(), c.Calls.data(), n * sizeof(TCall)) ||
            !GetCount(file.get(), n, 1 << 16)) {
            return false;
        }
        c.Matrices.assign(n, std::vector<float>(16));
        for (auto& matrix : c.Matrices) {
            if (!Get(file.get(), matrix.data(), 16 * sizeof(float))) return false;
        }
        if (!GetCount(file.get(), n, 64)) return false;
        c.Images.resize(n);
        for (TImage& image : c.Images) {
            if (!Get(file.get(), &image.Width, sizeof image.Width) ||
                !Get(file.get(), &image.Height, sizeof image.Height) ||
                !GetCount(file.get(), n, 1 << 28)) {
                return false;
            }
            image.Rgba.resize(n);
            if (!Get(file.get(), image.Rgba.data(), n)) return false;
        }
        // Every index a call holds points into the section.
        for (const TCall& call : c.Calls) {
            // Checked last because both tables must be loaded: with 3 matrices, Arg 2 passes and 3
            // is refused.
            if ((call.Op == TOp::glLoadMatrixf && call.Arg >= c.Matrices.size()) ||
                (call.Op == TOp::glTexImage2D && call.Arg >= c.Images.size()) ||
                static_cast<uint32_t>(call.Op) >= kOpCount) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace gl_capture
