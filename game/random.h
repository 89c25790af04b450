// The program-wide pseudo-random generator, seeded once per run.
#pragma once

#include <cstdint>

void RandomSeed(uint32_t seed);
// Uniform over 0 to n - 1; 0 when n is 0 or less.
int32_t Random(int32_t n);
// Uniform over [0, 1).
double Random();
