// The Linux MIDI layer on a real FluidSynth and SDL's disk audio driver, which writes what the
// device plays (float stereo) to a file.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace {

bool AnySoundfont() {
    for (const char* path :
         {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
          "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/soundfonts/default.sf2"}) {
        if (access(path, R_OK) == 0) return true;
    }
    return false;
}

std::vector<float> ReadSamples(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

class LinuxMidiOut : public ::testing::Test {
protected:
    void SetUp() override {
        if (!AnySoundfont()) GTEST_SKIP() << "no General MIDI soundfont installed";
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
    SDL_Delay(400);
    EXPECT_EQ(midiOutShortMsg(out, 0x003C90), MMSYSERR_NOERROR);  // velocity 0: a note-off
    EXPECT_EQ(midiOutShortMsg(out, 0x404080), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutReset(out), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(out), MMSYSERR_NOERROR);

    std::vector<float> samples = ReadSamples(output);
    ASSERT_GT(samples.size(), 2u * 44100 / 10) << "less than 0.1 s was recorded";
    float peak = 0;
    for (float sample : samples) peak = std::max(peak, std::fabs(sample));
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

TEST_F(LinuxMidiOut, WithoutAnAudioDeviceOpenFailsSaysWhyAndLeavesTheHandle) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    HMIDIOUT out = reinterpret_cast<HMIDIOUT>(0x51);
    testing::internal::CaptureStderr();
    MMRESULT result = midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, MMSYSERR_NODRIVER);
    EXPECT_EQ(out, reinterpret_cast<HMIDIOUT>(0x51));
    EXPECT_NE(said.find("without sound"), std::string::npos) << said;
}
