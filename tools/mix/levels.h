// Levels of rendered sound: RMS, a key's partials, and the power in a band of frequencies.
#pragma once

#include <cstddef>
#include <vector>

double Rms(const float* samples, size_t count);
double Db(double level);

// The level (dB) of a key's first three partials in the mono samples from `from` on, over a
// Hann window of `window` samples at `rate`: what of a note of that key sounds there.
double KeyLevel(const std::vector<float>& mono, size_t from, size_t window, int key, int rate);

// The power in each band [low, high) Hz of the mono samples, summed over Hann windows of 4096:
// one figure (dB) per band, comparable between renders of the same length.
std::vector<double> BandPowers(const std::vector<float>& mono, int rate,
                               const std::vector<std::pair<double, double>>& bands);

// The two channels of interleaved stereo summed to one, halved.
std::vector<float> MonoOf(const std::vector<float>& stereo);
