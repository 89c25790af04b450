#include "platform/linux/fluidsynth.h"

#include <mutex>

#include "platform/linux/library.h"

namespace {

// The library's name for FluidSynth 2 (the soname Debian's libfluidsynth3 ships).
constexpr const char* kSoname = "libfluidsynth.so.3";

struct Loaded {
    FluidCalls calls;
    bool ok = false;
    std::string error;
};

Loaded& State() {
    static Loaded loaded;
    return loaded;
}

}  // namespace

bool LoadFluidSynth(std::string& why) {
    static std::once_flag once;
    std::call_once(once, [] {
        Loaded& loaded = State();
        platform_linux::Library library;
        // Found as a linked library's calls are, so that bench/audio_times.cpp, preloaded, still
        // sees each note-on.
        bool found = library.Open(kSoname, platform_linux::Library::Scope::Global);
#define PLUMVANE_FIND_CALL(name) found = found && library.Find(#name, loaded.calls.name);
        PLUMVANE_FLUID_CALLS(PLUMVANE_FIND_CALL)
#undef PLUMVANE_FIND_CALL
        loaded.ok = found;
        if (found) {
            library.Keep();
        } else {
            loaded.calls = {};
            loaded.error = "the synthesiser's library cannot be loaded (" + library.Error() + ")";
        }
    });
    if (!State().ok) why = State().error;
    return State().ok;
}

const FluidCalls& Fluid() {
    return State().calls;
}
