// Who is told of the calls platform/common answers: the tests' recording fake, which logs every
// call the game makes with its arguments, in order. The game's own layers set no observer, and
// then a call pays for one test of a null pointer; nothing is described or kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform_common {

// One call: its name, its whole-number and handle arguments (for a few, what it made), its text.
struct ObservedCall {
    const char* name;
    std::vector<int64_t> ints;
    std::string text;
};

using CallObserver = void (*)(ObservedCall call);

// Null in the game; the fake sets it once, before main.
inline CallObserver callObserver = nullptr;

// Tells the observer of a call; describe() builds the record only when one is listening.
template <typename Describe>
inline void Observe(Describe describe) {
    if (callObserver != nullptr) callObserver(describe());
}

// A handle as the number a record keeps.
inline int64_t Id(const void* handle) {
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(handle));
}

}  // namespace platform_common
