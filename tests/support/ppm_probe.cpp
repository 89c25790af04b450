// ppm_probe: counts the pixels of a binary PPM (P6, 8 bits) that lie in a box and match one of
// a few colours, for the end-to-end scene test to read its screenshots with.
//
//   ppm_probe FILE X0 Y0 X1 Y1 R G B TOL [R G B TOL ...]
//
// The box is X0 <= x < X1, Y0 <= y < Y1 (clipped to the image); a pixel matches a colour when
// none of its channels is more than TOL away. Prints one line:
//   count mean-x mean-y min-x min-y max-x max-y
// (the last six 0 when nothing matched). Exit status 0, or 2 for bad arguments or a bad file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Colour {
    int R, G, B, Tol;
};

bool ReadNumber(std::istream& in, int& value) {
    // Header fields are separated by white space and may be preceded by comment lines.
    for (;;) {
        in >> std::ws;
        if (in.peek() != '#') break;
        std::string comment;
        std::getline(in, comment);
    }
    return static_cast<bool>(in >> value);
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "ppm_probe: %s\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 10 || (argc - 6) % 4 != 0) {
        return Fail("usage: ppm_probe FILE X0 Y0 X1 Y1 R G B TOL [R G B TOL ...]");
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) return Fail(std::string("cannot open ") + argv[1]);
    std::string magic;
    in >> magic;
    int width = 0;
    int height = 0;
    int maxValue = 0;
    if (magic != "P6" || !ReadNumber(in, width) || !ReadNumber(in, height) ||
        !ReadNumber(in, maxValue) || width <= 0 || height <= 0 || maxValue != 255) {
        return Fail(std::string(argv[1]) + " is not an 8-bit binary PPM");
    }
    in.get();  // the one white-space byte before the pixels
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    if (!in.read(reinterpret_cast<char*>(pixels.data()),
                 static_cast<std::streamsize>(pixels.size()))) {
        return Fail(std::string(argv[1]) + " is shorter than its header says");
    }

    const int x0 = std::max(0, std::atoi(argv[2]));
    const int y0 = std::max(0, std::atoi(argv[3]));
    const int x1 = std::min(width, std::atoi(argv[4]));
    const int y1 = std::min(height, std::atoi(argv[5]));
    std::vector<Colour> colours;
    for (int i = 6; i + 3 < argc; i += 4) {
        colours.push_back({std::atoi(argv[i]), std::atoi(argv[i + 1]), std::atoi(argv[i + 2]),
                           std::atoi(argv[i + 3])});
    }

    long count = 0;
    double sumX = 0;
    double sumY = 0;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
            bool match = false;
            for (const Colour& c : colours) {
                if (std::abs(p[0] - c.R) <= c.Tol && std::abs(p[1] - c.G) <= c.Tol &&
                    std::abs(p[2] - c.B) <= c.Tol) {
                    match = true;
                    break;
                }
            }
            if (!match) continue;
            if (count == 0) {
                minX = maxX = x;
                minY = maxY = y;
            }
            ++count;
            sumX += x;
            sumY += y;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    const int meanX = count > 0 ? static_cast<int>(sumX / count) : 0;
    const int meanY = count > 0 ? static_cast<int>(sumY / count) : 0;
    std::printf("%ld %d %d %d %d %d %d\n", count, meanX, meanY, minX, minY, maxX, maxY);
    return 0;
}
