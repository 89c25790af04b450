// The synthesiser as the game plays it: the soundfont it chooses and holds, its settings, and the
// limiter its output goes through. The MIDI layer (midi_out.cpp) and the mix measurement
// (tools/mix) both build it here, so what is measured is what players hear.
#pragma once

#include <fluidsynth.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The environment variable that names the soundfont to play; it comes before the game's own
// soundfont, FluidSynth's synth.default-soundfont setting and the usual system paths.
constexpr const char* kSoundfontVariable = "PLUMVANE_SOUNDFONT";

// A synthesiser with its soundfont loaded. The soundfont file is opened once, when the
// synthesiser starts, read whole through that descriptor (every sample into memory) and closed:
// after the load nothing reads it again, so a file shortened, changed, removed or replaced under
// the running game changes nothing.
struct Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    int soundfontFd = -1;      // held from the open to the end of the load
    std::string soundfontKey;  // the name the synthesiser knows the held file by
    std::string soundfontPath;

    Synth() = default;
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;
    ~Synth();
};

// The two steps of starting, which the MIDI layer takes on two threads. OpenSoundfont opens the
// first readable soundfont (cheap): the one PLUMVANE_SOUNDFONT names alone where it is set, else
// the game's own (share/plumvane/plumvane.sf2, found from the executable), FluidSynth's
// configured default and then the usual system paths. LoadSynth loads FluidSynth
// (fluidsynth.h) where it is not loaded yet, builds the synthesiser for this sample rate, loads
// that soundfont whole (the slow part) and closes it. On failure each
// says why in one phrase (no soundfont, not a soundfont, ...): OpenSoundfont returns null,
// LoadSynth false.
std::unique_ptr<Synth> OpenSoundfont(std::string& why);
bool LoadSynth(Synth& synth, double sampleRate, std::string& why);

// Both steps at once; null on failure.
std::unique_ptr<Synth> StartSynth(double sampleRate, std::string& why);

// How many reads the layer has made of soundfont files since the program started (all of them
// while a synthesiser loads, none after).
long SoundfontReads();

// Plays one packed short message (status in bits 0-7, data in 8-15 and 16-23): note-off, note-on
// (velocity 0 is a note-off), key pressure, controller, program change, channel pressure, pitch
// bend. System and running-status messages are ignored.
void PlayShortMessage(fluid_synth_t* synth, uint32_t message);

// A small room: a little reverberation added to the synthesiser's stereo mix, before the
// limiter. Four damped feedback combs in parallel on the mono sum, then two all-passes for each
// side with their own lengths, so that the reflections differ left and right and the mix gets
// some width. The page runs the same network with the same constants (platform/web/room.js).
class Room {
public:
    static constexpr int kCombs = 4;
    static constexpr int kPasses = 2;  // all-passes a side

    explicit Room(double sampleRate);
    void Process(float* stereo, int frames);

private:
    struct Line {
        std::vector<float> buffer;
        int at = 0;
    };
    Line combs_[kCombs];
    float stored_[kCombs] = {};  // each comb's damping filter
    Line passes_[2][kPasses];
};

// A look-ahead peak limiter on interleaved stereo floats: whatever the synthesiser gives (a
// stall sends seconds of song at once), the output stays at or below kLimit. Below that level it
// leaves the signal alone, so normal play is not made quieter; it delays the sound by
// kLookahead frames.
class Limiter {
public:
    static constexpr float kLimit = 0.89f;  // -1 dBFS
    static constexpr int kLookahead = 64;   // 1.5 ms at 44.1 kHz

    explicit Limiter(double sampleRate);
    void Process(float* stereo, int frames);
    // The lowest gain applied since the last call, 1 when the limiter never acted.
    float TakeLowestGain();

private:
    float release_;  // the share of the distance to 1 the gain recovers a frame
    float gain_ = 1;
    float lowest_ = 1;
    int head_ = 0;                  // the slot the next frame goes into
    float wanted_[kLookahead + 1];  // the gain each held frame needs
    float held_[2 * (kLookahead + 1)];
};
