// The Linux MIDI layer on a real FluidSynth and SDL's disk audio driver, which writes what the
// device plays (float stereo) to a file; and the limiter on its output.
#include "platform/linux/midi_out.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/linux/synth.h"
#include "platform/win32.h"

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Opens the output as the environment has it set up, where that must fail: the handle is left
// alone and one line says why. Returns that line.
std::string FailingOpen() {
    HMIDIOUT out = reinterpret_cast<HMIDIOUT>(0x51);
    testing::internal::CaptureStderr();
    MMRESULT result = midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, MMSYSERR_NODRIVER);
    EXPECT_EQ(out, reinterpret_cast<HMIDIOUT>(0x51));
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    return said;
}

float PeakOf(const std::vector<float>& samples) {
    float peak = 0;
    for (float sample : samples) peak = std::max(peak, std::fabs(sample));
    return peak;
}

// What the disk driver recorded, once every closed output's device is released.
std::vector<float> ReadSamples(const std::string& path) {
    WaitForClosedAudio();
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

class LinuxMidiOut : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/plumvane_midi_out_XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        output = name;
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    }
    void TearDown() override {
        if (!output.empty()) unlink(output.c_str());
        unsetenv(kSoundfontVariable);
    }
    // Closes the output; the peak of the last tenth of a second the device wrote (0 where it
    // wrote less than half a second, which fails the test).
    float CloseAndPeakAtTheEnd(HMIDIOUT out) {
        EXPECT_EQ(midiOutClose(out), MMSYSERR_NOERROR);
        const std::vector<float> samples = ReadSamples(output);
        if (samples.size() <= 2u * 44100 / 2) {
            ADD_FAILURE() << "the device wrote " << samples.size() / 2 << " frames";
            return 0;
        }
        return PeakOf({samples.end() - 2 * 44100 / 10, samples.end()});
    }
    std::string output;
};

}  // namespace

TEST_F(LinuxMidiOut, PlaysTheNotesItIsSentAndRefusesTheHandleOnceClosed) {
    HMIDIOUT out = nullptr;
    ASSERT_EQ(midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(midiOutReset(out), MMSYSERR_NOERROR);
    // Bank select, a program, a chord at full velocity, a bend and pressure, then the release.
    for (DWORD message :
         {0x0000B0u, 0x1AC0u, 0x7F3C90u, 0x7F4090u, 0x7F4390u, 0x4000E0u, 0x40D0u, 0x403CA0u}) {
        EXPECT_EQ(midiOutShortMsg(out, message), MMSYSERR_NOERROR) << std::hex << message;
    }
    // Long enough for a busy machine to have built the synthesiser: what was queued before then
    // keeps its spacing, so the release comes this long after the chord in any case.
    SDL_Delay(1000);
    EXPECT_EQ(midiOutShortMsg(out, 0x003C90), MMSYSERR_NOERROR);  // velocity 0: a note-off
    EXPECT_EQ(midiOutShortMsg(out, 0x404080), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutReset(out), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(out), MMSYSERR_NOERROR);

    std::vector<float> samples = ReadSamples(output);
    ASSERT_GT(samples.size(), 2u * 44100 / 10) << "less than 0.1 s was recorded";
    float peak = PeakOf(samples);
    EXPECT_GT(peak, 0.02f) << "the notes were not heard";
    EXPECT_LE(peak, 1.0f) << "the output clips";

    EXPECT_EQ(midiOutShortMsg(out, 0x7F3C90), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiOutReset(out), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiOutClose(out), MMSYSERR_INVALHANDLE);
}

TEST_F(LinuxMidiOut, CallsOnHandlesNeverOpenedFailAndDoNothing) {
    for (HMIDIOUT handle : {static_cast<HMIDIOUT>(nullptr), reinterpret_cast<HMIDIOUT>(0x51)}) {
        EXPECT_EQ(midiOutShortMsg(handle, 0x7F3C90), MMSYSERR_INVALHANDLE);
        EXPECT_EQ(midiOutReset(handle), MMSYSERR_INVALHANDLE);
        EXPECT_EQ(midiOutClose(handle), MMSYSERR_INVALHANDLE);
    }
}

TEST_F(LinuxMidiOut, OpenRefusesWhatItDoesNotImplementAndLeavesTheHandle) {
    struct Case {
        const char* name;
        UINT device;
        DWORD flags;
        MMRESULT expected;
    };
    const Case cases[] = {
        {"a device other than the mapper or device 0", 3, CALLBACK_NULL, MMSYSERR_BADDEVICEID},
        {"a callback", MIDI_MAPPER, 0x00030000, MMSYSERR_ERROR},
    };
    for (const Case& c : cases) {
        HMIDIOUT out = reinterpret_cast<HMIDIOUT>(0x51);
        EXPECT_EQ(midiOutOpen(&out, c.device, 0, 0, c.flags), c.expected) << c.name;
        EXPECT_EQ(out, reinterpret_cast<HMIDIOUT>(0x51)) << c.name;
    }
    EXPECT_EQ(midiOutOpen(nullptr, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_ERROR);
}

TEST_F(LinuxMidiOut, WithoutAnAudioDeviceOpenFailsWithOneLineAndLeavesTheHandle) {
    // ALSA is the driver a machine without a sound server falls back on; with no card the ALSA
    // library would print lines of its own for each device it tries.
    bool soundCard = false;
    if (std::ifstream cards("/proc/asound/cards"); cards) {
        std::string first;
        std::getline(cards, first);
        soundCard = first.find("no soundcards") == std::string::npos;
    }
    for (const char* driver : {"no-such-driver", "alsa"}) {
        if (soundCard && std::string(driver) == "alsa") continue;
        setenv("SDL_AUDIODRIVER", driver, 1);
        std::string said = FailingOpen();
        EXPECT_NE(said.find("without sound"), std::string::npos) << driver << ": " << said;
    }
}

TEST_F(LinuxMidiOut, TheNamedSoundfontIsHeldWhileItsFileIsReplacedAndRemoved) {
    // A copy of the game's soundfont, named by the variable, replaced by a file that is not a
    // soundfont (as a package upgrade renames a new file into place) and then removed, while
    // presets that were never selected (only the piano is, at load) are chosen and played.
    std::string copy = output + ".sf2";
    std::string replacement = output + ".new";
    std::ifstream own(PLUMVANE_OWN_SOUNDFONT, std::ios::binary);
    WriteFile(copy, std::string{std::istreambuf_iterator<char>(own), {}});
    setenv(kSoundfontVariable, copy.c_str(), 1);

    HMIDIOUT out = nullptr;
    ASSERT_EQ(midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    WriteFile(replacement, "not a soundfont");
    ASSERT_EQ(rename(replacement.c_str(), copy.c_str()), 0);
    for (DWORD program : {26, 120, 123, 127}) {
        if (program == 123) unlink(copy.c_str());
        EXPECT_EQ(midiOutShortMsg(out, 0xC0 | program << 8), MMSYSERR_NOERROR);
        EXPECT_EQ(midiOutShortMsg(out, 0x603C90), MMSYSERR_NOERROR);
        SDL_Delay(20);
    }
    SDL_Delay(800);
    EXPECT_EQ(midiOutClose(out), MMSYSERR_NOERROR);
    EXPECT_GT(PeakOf(ReadSamples(output)), 0.02f) << "the notes were not heard";
    unlink(copy.c_str());
}

// Whether the process holds a descriptor open on the file at `path`.
static bool HeldOpen(const std::string& path) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) return false;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error).string().rfind(resolved, 0) == 0)
            return true;
    }
    return false;
}

TEST_F(LinuxMidiOut, TheSoundfontIsReadOnceAtTheLoadAndNeverAgain) {
    // An offline output loads its synthesiser in midiOutOpen. After that, program changes on
    // channel 0 (the song's and the effects') and the drums play from memory: no read of the
    // file, even once it has been shortened in place, as a copy over it does.
    std::string copy = output + ".sf2";
    std::ifstream own(PLUMVANE_OWN_SOUNDFONT, std::ios::binary);
    WriteFile(copy, std::string{std::istreambuf_iterator<char>(own), {}});
    setenv(kSoundfontVariable, copy.c_str(), 1);
    SetOfflineMidiOut(44100);
    HMIDIOUT out = nullptr;
    const long before = SoundfontReads();
    ASSERT_EQ(midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    SetOfflineMidiOut(0);
    const long loaded = SoundfontReads();
    EXPECT_GT(loaded, before) << "the load read nothing through the layer";
    EXPECT_FALSE(HeldOpen(copy)) << "the file is still open after the load";

    std::vector<float> heard(2 * 4410);
    float peak = 0;
    for (bool shortened : {false, true}) {
        if (shortened) {
            ASSERT_EQ(truncate(copy.c_str(), off_t(std::filesystem::file_size(copy)) - 1), 0);
        }
        for (DWORD program : {26, 120, 26, 123, 26, 127, 0, 26}) {
            EXPECT_EQ(midiOutShortMsg(out, 0xC0 | program << 8), MMSYSERR_NOERROR);
            EXPECT_EQ(midiOutShortMsg(out, 0x603C90), MMSYSERR_NOERROR);
            EXPECT_EQ(midiOutShortMsg(out, 0x602A99), MMSYSERR_NOERROR);  // a closed hi-hat
            float lowestGain = 1;
            ASSERT_TRUE(RenderMidiOut(out, 4410, nullptr, heard.data(), lowestGain));
            peak = std::max(peak, PeakOf(heard));
        }
        EXPECT_EQ(SoundfontReads(), loaded) << (shortened ? "after" : "before") << " shortening";
    }
    EXPECT_EQ(midiOutClose(out), MMSYSERR_NOERROR);
    EXPECT_GT(peak, 0.02f) << "the notes were not heard";
    unlink(copy.c_str());
}

TEST_F(LinuxMidiOut, AnEffectPlaysOnWhenTheMelodyEndsItsKey) {
    // The effects share channel 0 with the melody, and the synthesiser releases every voice of a
    // key when that key's note-off comes: an effect note then plays on through its release, no
    // quieter than alone (by 1 dB at most, over its first quarter second). (The bird comes out
    // louder: FluidSynth's release fills the dip in its sample, with the source soundfont too.)
    struct Case {
        const char* name;
        DWORD program, note, velocity;
    };
    const Case cases[] = {
        {"flap", 120, 70, 100}, {"crash", 127, 55, 85}, {"round start", 123, 60, 80}};
    constexpr int kFrames = 44100 / 4, kCutAt = 44100 / 50;  // the note-off after 20 ms
    setenv(kSoundfontVariable, PLUMVANE_OWN_SOUNDFONT, 1);
    SetOfflineMidiOut(44100);
    HMIDIOUT out = nullptr;
    ASSERT_EQ(midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    SetOfflineMidiOut(0);
    for (const Case& c : cases) {
        double level[2];
        for (bool cut : {false, true}) {
            std::vector<float> raw(2 * kFrames), heard(raw.size());
            float gain = 1;
            midiOutShortMsg(out, 0x78B0);  // all sound off
            midiOutShortMsg(out, 0xC0 | c.program << 8);
            midiOutShortMsg(out, 0x90 | c.note << 8 | c.velocity << 16);
            midiOutShortMsg(out, 0x1AC0);  // the melody's program back
            RenderMidiOut(out, kCutAt, raw.data(), heard.data(), gain);
            if (cut) midiOutShortMsg(out, 0x80 | c.note << 8);
            RenderMidiOut(out, kFrames - kCutAt, raw.data() + 2 * kCutAt, heard.data(), gain);
            double sum = 0;
            for (int i = 2 * kCutAt; i < 2 * kFrames; ++i) sum += double(raw[i]) * raw[i];
            level[cut] = 10 * std::log10(sum + 1e-30);
        }
        EXPECT_GT(level[0], -60) << c.name << " was not heard";
        EXPECT_GT(level[1], level[0] - 1) << c.name << " is cut by the melody's note-off";
    }
    EXPECT_EQ(midiOutClose(out), MMSYSERR_NOERROR);
}

TEST_F(LinuxMidiOut, ANamedFileThatIsNoSoundfontGivesSilenceAndOneLine) {
    // A missing file fails the open. Any other is loaded after midiOutOpen has returned, so the
    // open succeeds; the failure shows as one line, and as MMSYSERR_NODRIVER from the calls
    // that come after it.
    std::string path = output + ".sf2";
    struct Case {
        const char* name;
        const char* bytes;  // null: no file at all
    };
    const Case cases[] = {
        {"text", "these are not the samples you are looking for\n"},
        {"empty", ""},
        {"a RIFF file of another kind", "RIFF\x04\x00\x00\x00WAVE"},
        {"missing", nullptr},
    };
    // The disk driver announces itself on stderr; the dummy one says nothing.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const Case& c : cases) {
        unlink(path.c_str());
        if (c.bytes != nullptr) WriteFile(path, c.bytes);
        setenv(kSoundfontVariable, path.c_str(), 1);
        SCOPED_TRACE(c.name);
        std::string said;
        if (c.bytes == nullptr) {
            said = FailingOpen();
        } else {
            testing::internal::CaptureStderr();
            HMIDIOUT out = nullptr;
            ASSERT_EQ(midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
            MMRESULT result = MMSYSERR_NOERROR;
            for (int wait = 0; wait < 1000 && result == MMSYSERR_NOERROR; ++wait) {
                result = midiOutShortMsg(out, 0x7F3C90);
                if (result == MMSYSERR_NOERROR) SDL_Delay(10);
            }
            EXPECT_EQ(result, MMSYSERR_NODRIVER);
            EXPECT_EQ(midiOutReset(out), MMSYSERR_NODRIVER);
            EXPECT_EQ(midiOutClose(out), MMSYSERR_NOERROR);
            EXPECT_EQ(midiOutShortMsg(out, 0x7F3C90), MMSYSERR_INVALHANDLE);
            said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        }
        EXPECT_NE(said.find("without sound"), std::string::npos) << said;
        EXPECT_NE(said.find(path), std::string::npos) << said;
    }
    unlink(path.c_str());
}

TEST_F(LinuxMidiOut, WhatIsSentWhileTheSynthesiserStartsIsPlayedInOrder) {
    // Sent at once after the open, while the soundfont loads: an organ (which sounds for as long
    // as its key is held), one note, a reset, a second note. In order, the second note still
    // sounds at the end; dropped, or the reset played last, there would be silence.
    HMIDIOUT out = nullptr;
    ASSERT_EQ(midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(out, 0x10C0), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(out, 0x7F3C90), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutReset(out), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(out, 0x7F4090), MMSYSERR_NOERROR);
    SDL_Delay(1500);
    EXPECT_GT(CloseAndPeakAtTheEnd(out), 0.02f)
        << "the note after the reset does not sound at the end";

    // Closed before the synthesiser is ready: the close waits for it and succeeds.
    ASSERT_EQ(midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(out, 0x7F3C90), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(out), MMSYSERR_NOERROR);
}

TEST_F(LinuxMidiOut, OpenedBeforeTheFirstFrameTheSynthesiserWaitsForIt) {
    // As the game does: a GL context made, the output opened, notes sent, and only then the first
    // frame. Until that frame nothing of the soundfont is read; the notes sent meanwhile are
    // played once it has come. Closed before any frame, nothing is read.
    setenv(kSoundfontVariable, PLUMVANE_OWN_SOUNDFONT, 1);
    HoldSynthesisersForFirstFrame();
    HMIDIOUT out = nullptr;
    const long before = SoundfontReads();
    ASSERT_EQ(midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(out, 0x10C0), MMSYSERR_NOERROR);  // an organ, held while pressed
    EXPECT_EQ(midiOutShortMsg(out, 0x7F3C90), MMSYSERR_NOERROR);
    SDL_Delay(300);
    EXPECT_EQ(SoundfontReads(), before) << "the soundfont was read before the first frame";
    StartHeldSynthesisers();
    // However busy the machine, the load starts soon; the held note then sounds a while.
    for (int waited = 0; waited < 10000 && SoundfontReads() == before; waited += 10) SDL_Delay(10);
    EXPECT_GT(SoundfontReads(), before) << "the first frame did not start the synthesiser";
    SDL_Delay(1000);
    EXPECT_GT(CloseAndPeakAtTheEnd(out), 0.02f)
        << "the note sent before the first frame does not sound";

    HoldSynthesisersForFirstFrame();
    const long opened = SoundfontReads();
    ASSERT_EQ(midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(out, 0x7F3C90), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(out), MMSYSERR_NOERROR);
    EXPECT_EQ(SoundfontReads(), opened) << "a close before the first frame loaded the soundfont";
    StartHeldSynthesisers();
}

TEST(Limiter, KeepsEveryBurstBelowTheLimitAndLeavesQuietSoundAlone) {
    struct Case {
        const char* name;
        float level;  // of the loud part, in the middle of a quiet sine at 0.5
        int frames;   // its length
    };
    const Case cases[] = {
        {"one sample far over", 40.0f, 1},
        {"a short click", 3.0f, 16},
        {"seconds of song at once", 4.5f, 44100},
        {"just over the limit", 0.95f, 2000},
    };
    constexpr int kFrames = 3 * 44100;
    constexpr int kLoudAt = 44100;
    for (const Case& c : cases) {
        std::vector<float> input(2 * kFrames);
        for (int f = 0; f < kFrames; ++f) {
            float level = f >= kLoudAt && f < kLoudAt + c.frames ? c.level : 0.5f;
            input[2 * f] = level * std::sin(f * 0.05f);
            input[2 * f + 1] = f == kLoudAt ? level : -input[2 * f];
        }
        std::vector<float> output = input;
        Limiter limiter(44100);
        // In blocks of the layer's size, as the audio callback hands them over.
        for (int at = 0; at < kFrames; at += 256)
            limiter.Process(output.data() + 2 * at, std::min(256, kFrames - at));
        EXPECT_LE(PeakOf(output), Limiter::kLimit * 1.000001f) << c.name;  // to the rounding

        // Before the burst the sound only comes late by the look-ahead; well after, it is back.
        int delay = Limiter::kLookahead;
        for (int f : {delay + 100, kLoudAt - 200, kFrames - 100}) {
            EXPECT_NEAR(output[2 * f], input[2 * (f - delay)], 1e-3f) << c.name << " frame " << f;
        }
    }
}

TEST(CatchUp, QueuedMessagesKeepTheirSpacingAndTheDelayIsTakenBackWithoutOvertaking) {
    constexpr int64_t kMs = 1000000;
    struct Case {
        const char* name;
        int64_t readyAt;            // ms after the first message was sent
        std::vector<int64_t> sent;  // ms, the first ones before readyAt
    };
    const Case cases[] = {
        {"the song's first eighth, then eighths at rest", 300, {0, 0, 1, 480, 960, 1440, 1920}},
        {"messages every 10 ms through the start", 250, {0, 10, 20, 100, 240, 250, 260, 300}},
        {"a ready synthesiser with nothing queued late", 0, {0, 5, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CatchUp catchUp;
        catchUp.Ready(c.sent[0] * kMs, c.readyAt * kMs);
        int64_t previousDue = 0;
        for (size_t i = 0; i < c.sent.size(); ++i) {
            int64_t due = catchUp.Due(c.sent[i] * kMs);
            if (c.sent[i] <= c.readyAt) {
                // Queued: exactly its offset from the first, counted from the moment of ready.
                EXPECT_EQ(due, (c.readyAt + c.sent[i] - c.sent[0]) * kMs) << i;
            }
            if (i > 0) {
                int64_t interval = (c.sent[i] - c.sent[i - 1]) * kMs;
                EXPECT_GE(due - previousDue, interval - interval / 10 - 1) << i;
                EXPECT_LE(due - previousDue, interval) << i;
            }
            EXPECT_GE(due, c.sent[i] * kMs) << i;
            previousDue = due;
        }
    }

    // Ten times the delay later, messages are played as they are sent.
    CatchUp catchUp;
    catchUp.Ready(0, 300 * kMs);
    int64_t at = 0;
    while (!catchUp.CaughtUp() && at < 10000 * kMs) catchUp.Due(at += 50 * kMs);
    EXPECT_TRUE(catchUp.CaughtUp());
    EXPECT_LE(at, 3300 * kMs);
    EXPECT_EQ(catchUp.Due(at + 7 * kMs), at + 7 * kMs);
}
