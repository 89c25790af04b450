// Text helpers shared by the score line and the window caption.
#pragma once

#include <cstdint>
#include <string>

std::string IntToStr(int32_t value);
