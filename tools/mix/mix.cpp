// mix: the game's sound measured as a player hears it, offline. The real TAudio plays the
// embedded song in 10 ms steps at a fixed pace through the Linux layer's own MIDI out, opened as
// an offline output (platform/linux/midi_out.h: the same calls, soundfont choice, settings and
// limiter, rendered when asked instead of by an audio device). The effect notes go in at many
// points of the song. The soundfont is the game's own unless PLUMVANE_SOUNDFONT names another.
//
//   mix            prints the figures; exit 1 when one misses its threshold
//   mix --wav DIR  also writes what it rendered as WAV files into DIR, to listen to
//   mix --stream FILE  also writes the MIDI each render sent, step by step, as JSON, with a
//                      stall of 6,000 ticks besides: the page's measurement plays the same
//   mix --notes    single notes through our soundfont and its source: the time each takes to fall
//                  60 dB, as a table; exit 1 when a marked one is off the source's by over 25%
//   mix --callback  times the audio callback's work block by block (256 frames) through a loop
//                   of the song at 200 ticks/s with flaps: the synthesiser, the room and the
//                   limiter, each timed on the same blocks in the same run
//   mix --room IN OUT  the room alone on IN (interleaved stereo 32-bit floats at 44.1 kHz) into
//                      OUT, for comparing the page's room with this one
//
// Each part's render is checked against the score: a note silent at its start, or a long note
// gone 60 dB under its start well before its written end, is a miss. The drums are rendered
// through the soundfont's source too (PLUMVANE_SOUNDFONT_SOURCE, else Debian's FluidR3Mono_GM),
// and their highs compared.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/midi_file.h"
#include "audio/song_data.h"
#include "platform/linux/midi_out.h"
#include "platform/linux/synth.h"
#include "platform/win32.h"
#include "tools/mix/callback.h"
#include "tools/mix/levels.h"
#include "tools/mix/notes.h"
#include "tools/mix/score.h"

namespace {

constexpr int kRate = 44100;
constexpr int kStepFrames = kRate / 100;         // 10 ms
constexpr int kWindowFrames = kRate / 50;        // 20 ms
constexpr int kEffectFrames = kRate * 15 / 100;  // 150 ms
// What FluidSynth's attenuation goes up to: a channel not measured is as good as silent.
constexpr float kMuted = 1440;

// The messages a render sends, by the 10 ms step they fall in (a reset as -1), when recording.
std::vector<std::pair<int, int64_t>>* recording = nullptr;
int recordingStep = 0;

void Record(int64_t message) {
    if (recording != nullptr) recording->emplace_back(recordingStep, message);
}

struct Effect {
    const char* name;
    uint8_t program, velocity, lowNote, highNote;
};

// The game's three effect notes: the flap, the crash and the round start.
constexpr Effect kEffects[] = {
    {"flap", 120, 100, 60, 80},
    {"crash", 127, 85, 51, 60},
    {"round start", 123, 80, 50, 69},
};

struct Plan {
    int ticksPerSecond = 100;
    uint32_t channels = 0xFFFF;
    double seconds = 0;            // how long to render
    std::vector<int> effectSteps;  // steps at which an effect note is played, taking turns
    std::vector<const Effect*> effects;
    std::vector<int> stallSteps;      // steps at which five seconds of song fall due at once
    int stallTicks = 5 * 300;         // five seconds at the fastest pace the game plays
    const char* stream = nullptr;     // the name it is written under with --stream
    const char* soundfont = nullptr;  // played instead of the usual choice
};

// The streams recorded for --stream, as JSON members.
std::string streams;

struct Rendered {
    std::vector<float> raw;      // the synthesiser's output, stereo
    std::vector<float> limited;  // after the layer's limiter: what is heard
    float lowestGain = 1;
    int voices = 0;  // the most voices sounding at once, after any 10 ms step
};

int SongTicks() {
    TMidiFile midi = LoadMidiFile(SongData, SongSize);
    int ticks = 0;
    for (const TMidiStreamEvent& event : midi.Events) ticks += int(event.Delta);
    return ticks;
}

Rendered Render(const Plan& plan) {
    TAudio audio{};
    const char* was = std::getenv(kSoundfontVariable);
    const std::string kept = was != nullptr ? was : "";
    if (plan.soundfont != nullptr) setenv(kSoundfontVariable, plan.soundfont, 1);
    audio.Open();
    if (plan.soundfont != nullptr) setenv(kSoundfontVariable, kept.c_str(), 1);
    fluid_synth_t* synth = MidiOutSynthesiser(audio.Device);
    if (synth == nullptr) {
        std::fprintf(stderr, "mix: the layer's offline output did not open (see above)\n");
        std::exit(1);
    }
    // Only the measured channels are heard; the others still take their program changes.
    for (int channel = 0; channel < 16; ++channel) {
        if (!(plan.channels >> channel & 1))
            fluid_synth_set_gen(synth, channel, GEN_ATTENUATION, kMuted);
    }
    audio.Load(LoadMidiFile(SongData, SongSize));
    int ticksPerStep = plan.ticksPerSecond / 100;
    int steps = int(plan.seconds * 100);
    std::vector<std::pair<int, int64_t>> sent;
    recording = plan.stream != nullptr ? &sent : nullptr;
    Rendered out;
    out.raw.resize(size_t(steps) * kStepFrames * 2);
    out.limited.resize(out.raw.size());
    size_t nextEffect = 0, nextStall = 0;
    for (int step = 0; step < steps; ++step) {
        bool stall = nextStall < plan.stallSteps.size() && plan.stallSteps[nextStall] == step;
        if (stall) ++nextStall;
        recordingStep = step;
        audio.Advance(stall ? plan.stallTicks : ticksPerStep);
        if (nextEffect < plan.effectSteps.size() && plan.effectSteps[nextEffect] == step) {
            const Effect& e = *plan.effects[nextEffect % plan.effects.size()];
            uint8_t note = uint8_t(e.lowNote + nextEffect % (e.highNote - e.lowNote + 1));
            audio.PlayNote(e.program, note, e.velocity);
            ++nextEffect;
        }
        size_t at = size_t(step) * kStepFrames * 2;
        float lowestGain = 1;
        RenderMidiOut(audio.Device, kStepFrames, out.raw.data() + at, out.limited.data() + at,
                      lowestGain);
        out.lowestGain = std::min(out.lowestGain, lowestGain);
        out.voices = std::max(out.voices, fluid_synth_get_active_voice_count(synth));
    }
    audio.Close();
    recording = nullptr;
    if (plan.stream != nullptr) {
        streams += std::string(streams.empty() ? "" : ",\n") + "\"" + plan.stream +
                   "\": {\"steps\": " + std::to_string(steps) + ", \"effectSteps\": [";
        for (size_t i = 0; i < plan.effectSteps.size(); ++i) {
            if (i > 0) streams += ',';
            streams += std::to_string(plan.effectSteps[i]);
        }
        streams += "], \"events\": [";
        for (size_t i = 0; i < sent.size(); ++i) {
            if (i > 0) streams += ',';
            streams += '[';
            streams += std::to_string(sent[i].first);
            streams += ',';
            streams += std::to_string(sent[i].second);
            streams += ']';
        }
        streams += "]}";
    }
    return out;
}

float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

// Files asked for that could not be written: the run fails, whatever the figures.
int unwritten = 0;

void SayIfUnwritten(const std::ofstream& file, const std::string& path) {
    if (file) return;
    std::fprintf(stderr, "mix: could not write %s\n", path.c_str());
    ++unwritten;
}

void WriteWav(const std::string& path, const std::vector<float>& stereo) {
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s += char(v >> (8 * i));
    };
    auto u16 = [](std::string& s, uint16_t v) { s += char(v), s += char(v >> 8); };
    uint32_t bytes = uint32_t(stereo.size() * sizeof(float));
    std::string h = "RIFF";
    u32(h, 36 + bytes);
    h += "WAVEfmt ";
    u32(h, 16);
    u16(h, 3);  // IEEE float
    u16(h, 2);
    u32(h, kRate);
    u32(h, kRate * 2 * 4);
    u16(h, 8);
    u16(h, 32);
    h += "data";
    u32(h, bytes);
    std::ofstream file(path, std::ios::binary);
    file.write(h.data(), std::streamsize(h.size()));
    file.write(reinterpret_cast<const char*>(stereo.data()), std::streamsize(bytes));
    SayIfUnwritten(file, path);
}

int failures = 0;

void Check(bool holds, const char* what) {
    if (!holds) {
        std::printf("  FAIL: %s\n", what);
        ++failures;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string wavDir, streamPath;
    const char* source = std::getenv("PLUMVANE_SOUNDFONT_SOURCE");
    if (source == nullptr || source[0] == '\0') source = "/usr/share/sounds/sf3/FluidR3Mono_GM.sf3";
    const bool haveSource = access(source, R_OK) == 0;
    if (argc == 3 && std::strcmp(argv[1], "--wav") == 0) {
        wavDir = argv[2];
        // Said before a minute of rendering rather than after it.
        if (access(wavDir.c_str(), W_OK) != 0) {
            std::fprintf(stderr, "mix: cannot write into %s: %s\n", wavDir.c_str(),
                         std::strerror(errno));
            return 1;
        }
    } else if (argc == 3 && std::strcmp(argv[1], "--stream") == 0) {
        streamPath = argv[2];
    } else if (argc == 2 && std::strcmp(argv[1], "--callback") == 0) {
        setenv(kSoundfontVariable, PLUMVANE_OWN_SOUNDFONT, 0);
        SetOfflineMidiOut(kRate);
        return TimeCallback(kRate);
    } else if (argc == 4 && std::strcmp(argv[1], "--room") == 0) {
        return RoomOnly(argv[2], argv[3], kRate);
    } else if (argc == 2 && std::strcmp(argv[1], "--notes") == 0) {
        setenv(kSoundfontVariable, PLUMVANE_OWN_SOUNDFONT, 0);
        SetOfflineMidiOut(kRate);
        if (!haveSource) {
            std::fprintf(stderr, "mix: the source soundfont %s cannot be read\n", source);
            return 1;
        }
        return PrintNoteTails(std::getenv(kSoundfontVariable), source, kRate);
    } else if (argc != 1) {
        std::fprintf(
            stderr,
            "usage: mix [--wav DIR | --stream FILE | --notes | --callback | --room IN OUT]\n");
        return 2;
    }
    // Names the renders the page's measurement repeats; with no --stream nothing is recorded.
    auto stream = [&](const char* name) { return streamPath.empty() ? nullptr : name; };
    auto save = [&](const char* name, const std::vector<float>& samples) {
        if (!wavDir.empty()) WriteWav(wavDir + "/" + name + ".wav", samples);
    };

    setenv(kSoundfontVariable, PLUMVANE_OWN_SOUNDFONT, 0);
    SetOfflineMidiOut(kRate);
    TapOfflineMidiOut(Record);
    const int songTicks = SongTicks();
    // One loop of the song at a pace, and a second into the next so the seam is heard.
    auto loopSeconds = [&](int ticksPerSecond) { return double(songTicks) / ticksPerSecond + 1; };
    {
        std::string why;
        std::unique_ptr<Synth> probe = OpenSoundfont(why);
        if (probe == nullptr) {
            std::fprintf(stderr, "mix: %s\n", why.c_str());
            return 1;
        }
        std::printf("soundfont %s; the song is %d ticks, %.1f s at rest\n",
                    probe->soundfontPath.c_str(), songTicks, double(songTicks) / 100);
    }

    // ---- Holes at rest: 20 ms windows below -45 dBFS --------------------------------------------
    Plan rest;
    rest.seconds = loopSeconds(100);
    rest.stream = stream("rest");
    Rendered atRest = Render(rest);
    rest.stream = nullptr;
    save("rest", atRest.limited);
    // In stereo, and summed to one channel as a phone's or a laptop's one speaker plays it.
    std::vector<float> mono(atRest.limited.size() / 2);
    for (size_t f = 0; f < mono.size(); ++f)
        mono[f] = (atRest.limited[2 * f] + atRest.limited[2 * f + 1]) / 2;
    struct Sound {
        const char* name;
        const std::vector<float>& samples;
        size_t window;  // samples in 20 ms
    };
    for (const Sound& sound : {Sound{"stereo", atRest.limited, 2 * kWindowFrames},
                               Sound{"mono sum", mono, kWindowFrames}}) {
        size_t windows = sound.samples.size() / sound.window;
        int quiet = 0;
        for (size_t w = 0; w < windows; ++w) {
            if (Db(Rms(sound.samples.data() + w * sound.window, sound.window)) < -45) ++quiet;
        }
        double quietPerSecond = quiet / rest.seconds;
        std::printf(
            "at 100 ticks/s, %s: %d of %zu windows of 20 ms below -45 dBFS, %.2f a second "
            "(at most 2)\n",
            sound.name, quiet, windows, quietPerSecond);
        Check(quietPerSecond <= 2, "the song has holes at rest");
    }

    // ---- The stage and the room at rest ---------------------------------------------------------
    {
        std::vector<float> mid(mono.size()), side(mono.size());
        for (size_t f = 0; f < mono.size(); ++f) {
            mid[f] = mono[f];
            side[f] = (atRest.limited[2 * f] - atRest.limited[2 * f + 1]) / 2;
        }
        const double width = Db(Rms(side.data(), side.size())) - Db(Rms(mid.data(), mid.size()));
        std::vector<float> roomed = atRest.raw;
        Room(kRate).Process(roomed.data(), int(roomed.size() / 2));
        for (size_t i = 0; i < roomed.size(); ++i) roomed[i] -= atRest.raw[i];
        const double share =
            Db(Rms(roomed.data(), roomed.size())) - Db(Rms(atRest.raw.data(), atRest.raw.size()));
        std::printf(
            "at 100 ticks/s, stereo width (side against mid) %.1f dB (at least -30); the room "
            "%.1f dB against the dry mix (at most -12)\n",
            width, share);
        Check(width >= -30, "the mix at rest is not stereo");
        Check(share <= -12, "the room is more than a small one");
    }
    uint32_t ticksPerBar = 0;
    const std::vector<Section> sections = SongSections(SongData, SongSize, ticksPerBar);
    if (sections.empty()) {
        std::printf("sections: the song marks none, so none is measured\n");
    } else {
        std::printf("sections at 100 ticks/s, RMS:");
        for (size_t i = 0; i < sections.size(); ++i) {
            const size_t from = 2 * FrameAt(sections[i].tick, 1, kStepFrames);
            const size_t to = i + 1 < sections.size()
                                  ? 2 * FrameAt(sections[i + 1].tick, 1, kStepFrames)
                                  : std::min(atRest.limited.size(),
                                             2 * FrameAt(uint32_t(songTicks), 1, kStepFrames));
            if (from >= to) continue;
            std::printf(" %s %.1f dB%s", sections[i].name.c_str(),
                        Db(Rms(atRest.limited.data() + from, to - from)),
                        i + 1 < sections.size() ? "," : "");
        }
        std::printf("\n");
    }

    // ---- The parts against the melody -----------------------------------------------------------
    struct Part {
        const char* name;
        int channel;
    };
    const Part parts[] = {{"melody", 0}, {"countermelody", 1}, {"bass", 2}, {"drums", 9}};
    double melodyDb = 0;
    bool partsHold = true;
    std::vector<std::vector<float>> partRenders;
    std::printf("parts at 100 ticks/s, RMS (within 8 dB of the melody):");
    for (const Part& part : parts) {
        Plan alone = rest;
        alone.channels = 1u << part.channel;
        Rendered r = Render(alone);
        save(part.name, r.raw);
        partRenders.push_back(MonoOf(r.raw));
        double db = Db(Rms(r.raw.data(), r.raw.size()));
        if (part.channel == 0) melodyDb = db;
        std::printf(" %s %.1f dB", part.name, db);
        if (std::fabs(db - melodyDb) > 8) partsHold = false;
    }
    std::printf("\n");
    Check(partsHold, "a part is more than 8 dB from the melody");

    // ---- Each part against its score ------------------------------------------------------------
    {
        const TMidiFile midi = LoadMidiFile(SongData, SongSize);
        const std::vector<ScoreNote> score = ScoreNotes(midi);
        const uint32_t perBar = ticksPerBar ? ticksPerBar : 4u * midi.Division;
        const uint32_t perBeat = midi.Division ? midi.Division : 96;
        size_t missed = 0;
        std::vector<std::vector<Miss>> byPart;
        std::printf("the score at 100 ticks/s, notes not heard as written:");
        for (size_t p = 0; p < std::size(parts); ++p) {
            byPart.push_back(Misses(score, parts[p].channel, partRenders[p],
                                    Pace{kRate, kStepFrames, 1}, uint32_t(songTicks)));
            missed += byPart.back().size();
            std::printf("%s %s %zu", p ? "," : "", parts[p].name, byPart.back().size());
        }
        std::printf("\n");
        for (size_t p = 0; p < std::size(parts); ++p) {
            for (const Miss& miss : byPart[p]) {
                std::printf("  %s: %s %s, %s%s\n", parts[p].name,
                            BarAndBeat(miss.note.on, perBar, perBeat).c_str(),
                            KeyName(miss.note.key).c_str(), miss.why.c_str(),
                            miss.note.cutByStream ? "; the song's stream sends its note-on before "
                                                    "the previous note's note-off"
                                                  : "");
            }
        }
        Check(missed == 0,
              "notes of the score are not heard as written (listed above: where the stream cuts "
              "them, the song's to mend; otherwise the soundfont's or the synthesiser's)");
    }

    // ---- The drums' highs against the soundfont's source ----------------------------------------
    if (haveSource) {
        Plan drums = rest;
        drums.channels = 1u << 9;
        std::vector<float> ours = MonoOf(Render(drums).raw);
        drums.soundfont = source;
        Rendered theirs = Render(drums);
        save("drums_source", theirs.raw);
        const std::vector<std::pair<double, double>> bands = {{11000, 16000}, {16000, 20000}};
        std::vector<double> a = BandPowers(ours, kRate, bands);
        std::vector<double> b = BandPowers(MonoOf(theirs.raw), kRate, bands);
        std::printf(
            "drums at 100 ticks/s against the source: 11-16 kHz %+.1f dB (within 4), 16-20 kHz "
            "%+.1f dB (at most +4: no mirror images)\n",
            a[0] - b[0], a[1] - b[1]);
        Check(std::fabs(a[0] - b[0]) <= 4, "the drums' highs are not the source's");
        Check(a[1] - b[1] <= 4, "the drums have mirror images above 16 kHz");
    } else {
        std::printf("drums against the source: skipped, %s cannot be read\n", source);
    }

    // ---- The effects against the music, in play -------------------------------------------------
    // Far enough apart that one effect's tail has gone before the next.
    Plan play;
    play.ticksPerSecond = 200;
    play.seconds = loopSeconds(200);
    for (int step = 100; step + 300 < int(play.seconds * 100); step += 250)
        play.effectSteps.push_back(step);
    Rendered music = Render(Plan{200, 0xFFFF, play.seconds, {}, {}, {}, 5 * 300, stream("music")});
    std::printf("effects at 200 ticks/s, first 150 ms against the music (median, at least 3 dB):");
    for (const Effect& effect : kEffects) {
        play.effects = {&effect};
        play.stream = stream(effect.name);
        Rendered with = Render(play);
        std::vector<double> margins;
        for (int step : play.effectSteps) {
            size_t from = size_t(step) * kStepFrames * 2;
            std::vector<float> alone(2 * kEffectFrames);
            for (size_t i = 0; i < alone.size(); ++i)
                alone[i] = with.raw[from + i] - music.raw[from + i];
            margins.push_back(Db(Rms(alone.data(), alone.size())) -
                              Db(Rms(music.raw.data() + from, alone.size())));
        }
        std::sort(margins.begin(), margins.end());
        double median = margins[margins.size() / 2];
        std::printf(" %s %+.1f dB", effect.name, median);
        if (median < 3) {
            std::printf(" (FAIL)");
            ++failures;
        }
        if (&effect == &kEffects[0]) save("flaps", with.limited);
    }
    std::printf(" over %zu points each\n", play.effectSteps.size());

    // ---- Full scale: every pace, effects included, and stalls -----------------------------------
    std::printf("peaks with effects, synthesiser -> after the limiter (below 1.0):");
    const char* paceNames[] = {"pace 100", "pace 200", "pace 300"};
    for (int pace : {100, 200, 300}) {
        Plan plan;
        plan.stream = stream(paceNames[pace / 100 - 1]);
        plan.ticksPerSecond = pace;
        plan.seconds = loopSeconds(pace);
        for (int step = 50; step < int(plan.seconds * 100); step += 50)
            plan.effectSteps.push_back(step);
        // Mostly flaps, every half second, with a crash and a round start among them.
        plan.effects = {&kEffects[0], &kEffects[0], &kEffects[0], &kEffects[1], &kEffects[2]};
        Rendered r = Render(plan);
        float peak = Peak(r.limited);
        std::printf(" %d ticks/s %.2f -> %.2f (gain >= %.2f, %d voices);", pace, Peak(r.raw), peak,
                    r.lowestGain, r.voices);
        Check(peak < 1, "the output reaches full scale in play");
    }
    Plan stalls = rest;
    for (int step = 500; step < int(stalls.seconds * 100) - 100; step += 1500)
        stalls.stallSteps.push_back(step);
    Rendered stalled = Render(stalls);
    save("stalls", stalled.limited);
    float stallPeak = Peak(stalled.limited);
    std::printf(" %zu stalls of 5 s %.2f -> %.2f (gain >= %.2f, %d voices)\n",
                stalls.stallSteps.size(), Peak(stalled.raw), stallPeak, stalled.lowestGain,
                stalled.voices);
    Check(stallPeak < 1, "the output reaches full scale after a stall");

    if (!streamPath.empty()) {
        // A tab that wakes after a minute: 6,000 ticks at once, once.
        Plan wake = rest;
        wake.stallSteps = {500};
        wake.stallTicks = 6000;
        wake.stream = "stall 6000";
        Render(wake);
        std::ofstream file(streamPath);
        file << "{\"rate\": " << kRate << ", \"stepFrames\": " << kStepFrames
             << ", \"restDb\": " << Db(Rms(atRest.limited.data(), atRest.limited.size()))
             << ", \"streams\": {\n"
             << streams << "}}\n";
        SayIfUnwritten(file, streamPath);
    }

    std::printf(failures ? "mix: %d figure(s) missed\n" : "mix: every figure holds\n", failures);
    if (unwritten > 0) std::printf("mix: %d file(s) could not be written\n", unwritten);
    return failures > 0 || unwritten > 0 ? 1 : 0;
}
