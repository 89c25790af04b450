// FluidSynth, loaded when the first synthesiser is built rather than linked: linked, the library
// and the dozen it brings (GLib, libinstpatch, PulseAudio, JACK, readline, ...) are mapped and
// relocated before the game's main, on the start-up's path; loaded, they come on the
// synthesiser's worker, once the first frame is on screen. Only its headers are used at build
// time; the .deb names the package in its Depends.
#pragma once

#include <fluidsynth.h>

#include <string>

#define PLUMVANE_FLUID_CALLS(X)     \
    X(new_fluid_settings)           \
    X(delete_fluid_settings)        \
    X(fluid_settings_setnum)        \
    X(fluid_settings_setint)        \
    X(fluid_settings_dupstr)        \
    X(fluid_free)                   \
    X(fluid_set_log_function)       \
    X(new_fluid_synth)              \
    X(delete_fluid_synth)           \
    X(new_fluid_defsfloader)        \
    X(fluid_sfloader_set_callbacks) \
    X(fluid_synth_add_sfloader)     \
    X(fluid_synth_sfload)           \
    X(fluid_synth_noteon)           \
    X(fluid_synth_noteoff)          \
    X(fluid_synth_key_pressure)     \
    X(fluid_synth_cc)               \
    X(fluid_synth_program_change)   \
    X(fluid_synth_channel_pressure) \
    X(fluid_synth_pitch_bend)       \
    X(fluid_synth_all_notes_off)    \
    X(fluid_synth_write_float)

struct FluidCalls {
#define PLUMVANE_FLUID_CALL(name) decltype(&::name) name = nullptr;
    PLUMVANE_FLUID_CALLS(PLUMVANE_FLUID_CALL)
#undef PLUMVANE_FLUID_CALL
};

// Loads the library, once for the process and from any thread; later calls give the first
// outcome. False, with the reason in `why`, where it cannot be loaded or lacks a call. Once
// loaded it stays: a synthesiser may still be freed on the closer's thread as the process ends.
bool LoadFluidSynth(std::string& why);

// The calls, once LoadFluidSynth has returned true.
const FluidCalls& Fluid();
