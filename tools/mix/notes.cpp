#include "tools/mix/notes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/midi_file.h"
#include "audio/song_data.h"
#include "platform/linux/midi_out.h"
#include "platform/linux/synth.h"
#include "platform/win32.h"
#include "tools/mix/levels.h"
#include "tools/mix/score.h"

namespace {

constexpr double kLongest = 40;  // seconds a note is held at most

struct Probe {
    std::string name;
    int channel, program, key, velocity;
    bool held;           // to the figure: within 25% of the source's
    double release = 0;  // seconds before the note-off; 0 holds it
};

// An offline output on the soundfont at `path`, or null (with the reason on stderr).
HMIDIOUT OpenOn(const char* path) {
    const char* was = std::getenv(kSoundfontVariable);
    std::string kept = was != nullptr ? was : "";
    setenv(kSoundfontVariable, path, 1);
    HMIDIOUT out = nullptr;
    if (midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) out = nullptr;
    if (was != nullptr) {
        setenv(kSoundfontVariable, kept.c_str(), 1);
    } else {
        unsetenv(kSoundfontVariable);
    }
    return out;
}

// Holds one note (or ends it after `release` seconds) and gives the seconds from its start until
// it has fallen 60 dB under its loudest 10 ms for good (the synthesiser's own output, before the
// room and the limiter).
double TimeTo60(HMIDIOUT out, const Probe& probe, int rate) {
    const int block = rate / 100;
    std::vector<float> raw(2 * size_t(block)), heard(raw.size());
    float gain = 1;
    const DWORD channel = DWORD(probe.channel);
    midiOutShortMsg(out, 0x78B0 | channel);  // all sound off
    RenderMidiOut(out, block, raw.data(), heard.data(), gain);
    if (probe.channel != 9) midiOutShortMsg(out, 0xC0 | channel | DWORD(probe.program) << 8);
    midiOutShortMsg(out, 0x90 | channel | DWORD(probe.key) << 8 | DWORD(probe.velocity) << 16);
    std::vector<double> levels;
    double loudest = -200;
    for (int i = 0; i < int(kLongest * 100); ++i) {
        RenderMidiOut(out, block, raw.data(), heard.data(), gain);
        levels.push_back(Db(Rms(raw.data(), raw.size())));
        loudest = std::max(loudest, levels.back());
        // A second more than 70 dB down: it has gone.
        if (i > 100 && *std::max_element(levels.end() - 100, levels.end()) < loudest - 70) break;
        if (i + 1 == int(probe.release * 100))
            midiOutShortMsg(out, 0x80 | channel | DWORD(probe.key) << 8);
    }
    midiOutShortMsg(out, 0x80 | channel | DWORD(probe.key) << 8);
    size_t last = levels.size();
    while (last > 0 && levels[last - 1] < loudest - 60) --last;
    return last / 100.0;
}

}  // namespace

int PrintNoteTails(const char* ours, const char* source, int rate) {
    // The keys the song plays: the melody on the guitar (channel 0), the countermelody and the
    // bass on the piano (channels 1 and 2, which never get a program change).
    TMidiFile midi = LoadMidiFile(SongData, SongSize);
    int low[2] = {127, 127}, high[2] = {0, 0};
    bool drummed[128] = {};
    for (const ScoreNote& note : ScoreNotes(midi)) {
        if (note.channel == 9) drummed[note.key] = true;
        if (note.channel > 2) continue;
        const int piano = note.channel == 0 ? 0 : 1;
        low[piano] = std::min(low[piano], note.key);
        high[piano] = std::max(high[piano], note.key);
    }
    std::vector<Probe> probes;
    const char* const pitched[] = {"guitar (melody)", "piano (countermelody, bass)"};
    for (int piano = 0; piano < 2; ++piano) {
        for (int key : {low[piano], (low[piano] + high[piano]) / 2, high[piano]})
            probes.push_back({pitched[piano], piano, piano ? 0 : 26, key, 64, true});
    }
    struct Effect {
        const char* name;
        int program, velocity, low, high;
    };
    for (const Effect& e : {Effect{"flap", 120, 100, 60, 80}, Effect{"crash", 127, 85, 51, 60},
                            Effect{"round start", 123, 80, 50, 69}}) {
        for (int key : {e.low, (e.low + e.high) / 2, e.high})
            probes.push_back({e.name, 0, e.program, key, e.velocity, true});
    }
    // The kit a key for each drum; those the song plays are held to the figure.
    struct Drum {
        const char* name;
        int key;
    };
    for (const Drum& d :
         {Drum{"kick", 36}, Drum{"side stick", 37}, Drum{"snare", 38}, Drum{"closed hi-hat", 42},
          Drum{"pedal hi-hat", 44}, Drum{"open hi-hat", 46}, Drum{"crash cymbal", 49},
          Drum{"ride cymbal", 51}}) {
        probes.push_back({d.name, 9, 0, d.key, 90, drummed[d.key]});
    }
    // The cymbals as the song plays them: each hit ended after a sixteenth at rest.
    for (const Drum& d : {Drum{"crash cymbal, ended after 0.24 s", 49},
                          Drum{"ride cymbal, ended after 0.24 s", 51}}) {
        probes.push_back({d.name, 9, 0, d.key, 90, drummed[d.key], 0.24});
    }

    HMIDIOUT ourOut = OpenOn(ours), sourceOut = OpenOn(source);
    if (ourOut == nullptr || sourceOut == nullptr) {
        std::fprintf(stderr, "mix: a soundfont did not open (see above)\n");
        return 1;
    }
    std::printf("time to -60 dB of a held note, ours against %s (within 25%% where marked *)\n",
                source);
    std::printf("| instrument | key | ours | source | ours / source |\n|---|---|---|---|---|\n");
    int missed = 0;
    for (const Probe& probe : probes) {
        const double mine = TimeTo60(ourOut, probe, rate);
        const double theirs = TimeTo60(sourceOut, probe, rate);
        const double ratio = theirs > 0 ? mine / theirs : 0;
        const bool holds = !probe.held || std::fabs(ratio - 1) <= 0.25;
        if (!holds) ++missed;
        std::printf("| %s%s | %s | %.2f s | %.2f s | %.2f%s |\n", probe.name.c_str(),
                    probe.held ? " *" : "", KeyName(probe.key).c_str(), mine, theirs, ratio,
                    holds ? "" : " FAIL");
    }
    midiOutClose(ourOut);
    midiOutClose(sourceOut);
    std::printf(missed ? "mix: %d tail(s) off the source's by more than 25%%\n"
                       : "mix: every marked tail within 25%% of the source's\n",
                missed);
    return missed ? 1 : 0;
}
