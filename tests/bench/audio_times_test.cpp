// bench/audio_times, preloaded (the ctest sets LD_PRELOAD and SDL's dummy audio driver): the
// Linux layer's MIDI output, unchanged, timed from outside. Each note-on is logged once, with
// the device, the soundfont, and times that run forward; a note-off is not logged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/linux/midi_out.h"
#include "platform/win32.h"

namespace {

TEST(AudioTimes, LogsEachNoteOnFromTheSynthesiserToItsFirstRenderedBuffer) {
    char name[] = "/tmp/plumvane_audio_times_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string times = name;
    setenv("PLUMVANE_AUDIO_TIMES", times.c_str(), 1);

    HMIDIOUT out = nullptr;
    ASSERT_EQ(midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    usleep(300000);
    EXPECT_EQ(midiOutShortMsg(out, 0x643C90), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(out, 0x003C90), MMSYSERR_NOERROR);  // a note-off: not logged
    usleep(100000);
    EXPECT_EQ(midiOutClose(out), MMSYSERR_NOERROR);
    WaitForClosedAudio();  // the device is closed, and the times written, on a thread of its own

    std::ifstream file(times);
    std::string word;
    int rate = 0, buffer = 0;
    ASSERT_TRUE(file >> word >> rate >> buffer) << "nothing written: is the library preloaded?";
    EXPECT_EQ(word, "device");
    EXPECT_GT(rate, 0);
    EXPECT_GT(buffer, 0);
    std::string soundfont;
    ASSERT_TRUE(file >> word >> soundfont);
    EXPECT_EQ(word, "soundfont");
    EXPECT_EQ(access(soundfont.c_str(), R_OK), 0) << soundfont;
    int channel = -1, note = -1, velocity = -1;
    long long played = 0, rendered = 0;
    ASSERT_TRUE(file >> word >> channel >> note >> velocity >> played >> rendered);
    EXPECT_EQ(word, "noteon");
    EXPECT_EQ(std::vector<int>({channel, note, velocity}), std::vector<int>({0, 0x3C, 0x64}));
    EXPECT_GT(played, 0);
    EXPECT_LE(played, rendered);
    EXPECT_FALSE(file >> word) << "one note-on, one line";
    unlink(times.c_str());
    unsetenv("PLUMVANE_AUDIO_TIMES");
}

}  // namespace
