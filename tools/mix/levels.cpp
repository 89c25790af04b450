/*
 * Turns blocks of samples into decibel figures that can be compared with one another. Rms and Db
 * give plain loudness, while KeyLevel and BandPowers weigh the samples with a Hann window first,
 * so that sound at one frequency leaks less into others. KeyLevel probes three single frequencies,
 * and BandPowers takes a full transform and sorts its bins into bands. Silence is held at a floor
 * before each logarithm, so no result is minus infinity.
 */
#include "tools/mix/levels.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;

double Hann(size_t i, size_t n) {
    return 0.5 - 0.5 * std::cos(2 * kPi * double(i) / double(n));
}

// In place, radix 2; the length is a power of two.
void Fft(std::vector<std::complex<double>>& x) {
    const size_t n = x.size();
    // Puts the samples in bit-reversed order, with j counting as i's mirror: for eight, 1 swaps
    // with 4 and 3 with 6. Testing i < j keeps a pair from being swapped back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2 * kPi / double(length));
        for (size_t start = 0; start < n; start += length) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < length / 2; ++k, w *= step) {
                const std::complex<double> a = x[start + k], b = x[start + k + length / 2] * w;
                x[start + k] = a + b;
                x[start + k + length / 2] = a - b;
            }
        }
    }
}

}  // namespace

double Rms(const float* samples, size_t count) {
    double sum = 0;
    for (size_t i = 0; i < count; ++i) sum += double(samples[i]) * samples[i];
    return count == 0 ? 0 : std::sqrt(sum / double(count));
}

double Db(double level) {
    // The floor makes silence -200 dB.
    return 20 * std::log10(std::max(level, 1e-10));
}

double KeyLevel(const std::vector<float>& mono, size_t from, size_t window, int key, int rate) {
    if (from >= mono.size()) return Db(0);
    window = std::min(window, mono.size() - from);
    const double f0 = 440 * std::pow(2.0, (key - 69) / 12.0);
    double power = 0;
    for (int partial = 1; partial <= 3; ++partial) {
        // Goertzel's recurrence at the partial's frequency.
        const double coefficient = 2 * std::cos(2 * kPi * f0 * partial / rate);
        double s1 = 0, s2 = 0;
        for (size_t i = 0; i < window; ++i) {
            const double s = mono[from + i] * Hann(i, window) + coefficient * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        // The squared magnitude at this frequency, from the last two states alone.
        power += s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    }
    // A full-scale sine at the key gives about 0 dB.
    return 10 * std::log10(std::max(power, 1e-30) * 16 / (double(window) * window));
}

std::vector<double> BandPowers(const std::vector<float>& mono, int rate,
                               const std::vector<std::pair<double, double>>& bands) {
    constexpr size_t kWindow = 4096;
    std::vector<double> power(bands.size(), 0);
    std::vector<std::complex<double>> x(kWindow);
    // Windows do not overlap, and a tail shorter than 4096 samples is left out; with no full
    // window each band reads -300 dB.
    for (size_t at = 0; at + kWindow <= mono.size(); at += kWindow) {
        for (size_t i = 0; i < kWindow; ++i) x[i] = mono[at + i] * Hann(i, kWindow);
        Fft(x);
        for (size_t bin = 1; bin < kWindow / 2; ++bin) {
            const double hz = double(bin) * rate / kWindow;
            for (size_t b = 0; b < bands.size(); ++b) {
                if (hz >= bands[b].first && hz < bands[b].second) power[b] += std::norm(x[bin]);
            }
        }
    }
    for (double& p : power) p = 10 * std::log10(std::max(p, 1e-30));
    return power;
}

std::vector<float> MonoOf(const std::vector<float>& stereo) {
    std::vector<float> mono(stereo.size() / 2);
    for (size_t f = 0; f < mono.size(); ++f) mono[f] = (stereo[2 * f] + stereo[2 * f + 1]) / 2;
    return mono;
}
