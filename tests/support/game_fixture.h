// A real TGame on the recording fake, for tests that need the whole game object, and a reader
// for the notes it has sent on channel 0.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "app/game.h"

// Before each test: a fresh fake and the game made as the program makes it (CreateGame: the
// window class and a constructed, not started, Game). After it: the sleep hook cleared and the
// game destroyed (DestroyGame).
class GameFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs TGame::Run for at most `frames` frames, calling perFrame(frame), counted from 1, inside
    // each frame's Sleep; returns how many frames ran.
    static int RunFrames(int frames, std::function<void(int)> perFrame = nullptr);
    // Holds the flap input down (or lets it go), as a key press seen by the window would.
    static void Press(bool pressed = true);
};

// A note-on on channel 0 with the program in force on that channel when it was sent.
struct TPlayedNote {
    uint8_t Program;
    uint8_t Note;
    uint8_t Velocity;

    bool operator==(const TPlayedNote&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TPlayedNote& note);

// The note-ons the fake MIDI output has received on channel 0 so far, in order, following the
// channel's program changes from program 0 (what TAudio::Open leaves).
std::vector<TPlayedNote> Channel0Notes();
