// The frame timer, the main loop and the program's start and end, on the recording fake.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/game.h"
#include "app/timer.h"
#include "platform/fake/fake.h"
#include "tests/support/game_fixture.h"

namespace {

TEST(TTimer, GathersFramesAndRefreshesTheAverageOncePerInterval) {
    struct Case {
        const char* name;
        std::vector<uint64_t> frames;  // milliseconds each
        double lastResult;
        double average;
        uint64_t count;
    };
    std::vector<uint64_t> eighty(80, 12);
    std::fill(eighty.begin(), eighty.begin() + 40, 13);  // 40 x 13 + 40 x 12 = 1000 ms
    const Case cases[] = {
        {"a 0 ms frame still counts", {0}, 0.0, 0.0, 1},
        {"just short of the interval", {999}, 0.999, 0.0, 1},
        {"exactly the interval refreshes", {400, 600}, 0.6, 0.5, 0},
        {"80 frames in one second", eighty, 0.012, 1.0 / 80, 0},
    };
    for (const Case& c : cases) {
        fake::Reset();
        fake::SetTicks(5000);
        TTimer timer;
        double result = -1;
        for (uint64_t ms : c.frames) {
            timer.Start();
            fake::SetTicks(fake::Ticks() + ms);
            result = timer.Stop();
        }
        EXPECT_DOUBLE_EQ(result, c.lastResult) << c.name;
        EXPECT_DOUBLE_EQ(timer.Average, c.average) << c.name;
        EXPECT_EQ(timer.Count, c.count) << c.name;
    }
}

class MainLoopTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Game->Start();
        fake::ClearCalls();
    }
};

TEST_F(MainLoopTest, RunsEachFrameInOrder) {
    fake::Post(Game->Window->Handle, WM_KEYDOWN, 0x20);
    RunFrames(1);
    std::vector<std::string> order;
    for (const auto& call : fake::Calls()) {
        const std::string& name = call.Name;
        bool marker = name == "PeekMessageA" || name == "DispatchMessageA" ||
                      name == "glViewport" || name == "glClear" || name == "SwapBuffers" ||
                      name == "Sleep";
        if (marker && (order.empty() || order.back() != name)) order.push_back(name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"PeekMessageA", "DispatchMessageA", "PeekMessageA",
                                               "glViewport", "glClear", "SwapBuffers", "Sleep"}));
    EXPECT_EQ(fake::CallsNamed("Sleep")[0].Ints[0], 1);
}

TEST_F(MainLoopTest, FirstUpdateGetsAThirtiethThenTheMeasuredFrame) {
    fake::Post(Game->Window->Handle, WM_KEYDOWN, 0x20);  // starts the round, so the pipes move
    float afterFirst = 0;
    RunFrames(2, [&](int frame) {
        if (frame == 1) {
            afterFirst = Game->Pipes[0].X;
            fake::SetTicks(fake::Ticks() + 15);  // with the 1 ms sleep: a 16 ms frame
        }
    });
    const float firstDt = 1.0f / 30.0f;
    EXPECT_FLOAT_EQ(afterFirst, 21.0f - 7.0f * firstDt);
    EXPECT_FLOAT_EQ(Game->Pipes[0].X, afterFirst - 7.0f * 0.016f);
}

TEST_F(MainLoopTest, InputIsSeenOnlyByTheFrameThatPumpedIt) {
    fake::Post(Game->Window->Handle, WM_LBUTTONDOWN);
    std::vector<bool> seen;
    RunFrames(3, [&](int frame) {
        seen.push_back(Game->Window->KeyPressed);
        if (frame == 2) fake::Post(Game->Window->Handle, WM_KEYDOWN, 0x41);
    });
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
}

// Windows sends the second of two quick clicks as a double click (the class has CS_DBLCLKS):
// each of the two frames must flap.
TEST_F(MainLoopTest, AClickAndTheDoubleClickAfterItFlapInTurn) {
    fake::Post(Game->Window->Handle, WM_LBUTTONDOWN);
    std::vector<bool> flapped;
    RunFrames(2, [&](int frame) {
        flapped.push_back(Game->Window->KeyPressed && Game->Bird.FlapTime > 0);
        Game->Bird.FlapTime = 0;
        if (frame == 1) fake::Post(Game->Window->Handle, WM_LBUTTONDBLCLK);
    });
    EXPECT_EQ(flapped, (std::vector<bool>{true, true}));
}

// A frame that lasted far longer than any real one (a stopped process, a suspended machine, a
// hidden tab) is handed to the update as a short pause: the stalled frame scores nothing,
// crashes nothing, and sends the music on by no more than 0.3 s of ticks. A normal frame is
// handed exactly what it measured.
TEST_F(MainLoopTest, AStalledFrameIsUpdatedAsAShortPause) {
    enum class State { Resting, Playing, CrashPause };
    struct Case {
        const char* name;
        State state;
        uint64_t frameMs;  // the stalled (or normal) frame, its 1 ms sleep included
        float updateDt;    // what its update should get
    };
    const Case cases[] = {
        {"30 s stopped in play", State::Playing, 30000, 0.3f},
        {"a minute in the crash pause", State::CrashPause, 60000, 0.3f},
        {"an hour at rest", State::Resting, 3600000, 0.3f},
        {"just over the cap in play", State::Playing, 301, 0.3f},
        {"a normal frame in play", State::Playing, 16, 0.016f},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        if (c.state != State::Resting) fake::Post(Game->Window->Handle, WM_KEYDOWN, 0x20);
        // Frame 1 starts the round (or not); frame 2 is the long one; frame 3 updates after it.
        float pipeX = 0, birdY = 0, birdVel = 0, restart = 0;
        int32_t score = -1, position = 0, elapsed = 0;
        bool crashed = false;
        RunFrames(3, [&](int frame) {
            if (frame == 1) {
                if (c.state == State::CrashPause) {
                    Game->Crash.Crashed = true;
                    Game->RestartTimer = 2;
                }
                Game->Score = 3;
                fake::SetTicks(fake::Ticks() + 15);
            } else if (frame == 2) {
                pipeX = Game->Pipes[0].X;
                birdY = Game->Bird.Pos.Y;
                birdVel = Game->Bird.Vel.Y;
                restart = Game->RestartTimer;
                score = Game->Score;
                crashed = Game->Crash.Crashed;
                position = Game->Audio.Position;
                elapsed = Game->Audio.Elapsed;
                fake::SetTicks(fake::Ticks() + c.frameMs - 1);
            }
        });
        EXPECT_EQ(Game->Score, score) << c.name;
        EXPECT_EQ(Game->Crash.Crashed, crashed) << c.name;
        const bool scrolling = c.state == State::Playing;
        EXPECT_FLOAT_EQ(Game->Pipes[0].X, scrolling ? pipeX - 7.0f * c.updateDt : pipeX) << c.name;
        if (c.state == State::CrashPause) {
            EXPECT_FLOAT_EQ(Game->RestartTimer, restart - c.updateDt) << c.name;
        }
        // The bird falls for the update's time, from the speed it had.
        const float fallen = (birdVel - 100.0f * c.updateDt) * c.updateDt;
        EXPECT_FLOAT_EQ(Game->Bird.Pos.Y, c.state == State::Resting ? birdY : birdY + fallen)
            << c.name;
        // The song's ticks: the deltas of the events played plus what is left over, at most the
        // fastest pace (300 a second) times the update's time, rounded.
        int64_t ticks = Game->Audio.Elapsed - elapsed;
        for (int32_t i = position; i < Game->Audio.Position; ++i) {
            ticks += Game->Audio.Events[i].Delta;
        }
        EXPECT_GE(ticks, 0) << c.name;
        EXPECT_LE(ticks, std::lround(300 * c.updateDt) + 1) << c.name;
    }
}

TEST_F(MainLoopTest, ShowsTheFrameRateOnceAnAverageExists) {
    // 80 frames of 12.5 ms on average: each frame's Sleep adds 1 ms, the hook the rest.
    RunFrames(82, [&](int frame) {
        if (frame > 80) return;
        fake::SetTicks(fake::Ticks() + (frame % 2 ? 12 : 11));
        EXPECT_EQ(fake::CountCalls("SetWindowTextA"), 0u) << frame;
    });
    EXPECT_EQ(fake::Captions(), (std::vector<std::string>{"Plumvane FPS: 80"}));
}

TEST_F(MainLoopTest, QuitOrCloseInTheFirstFrameEndsTheLoopAfterThatFrame) {
    for (bool quit : {true, false}) {
        fake::ClearCalls();
        Game->Running = true;
        if (quit) {
            fake::PostQuit();
        } else {
            fake::Post(Game->Window->Handle, WM_CLOSE);
        }
        fake::Post(Game->Window->Handle, WM_KEYDOWN, 0x20);  // still pumped in the same frame
        const int framesRun = RunFrames(100);
        EXPECT_EQ(framesRun, 1) << quit;
        EXPECT_EQ(fake::CountCalls("SwapBuffers"), 1u) << quit;
        EXPECT_EQ(fake::CountCalls("DispatchMessageA"), 2u) << quit;
        EXPECT_FALSE(Game->Running) << quit;
        EXPECT_TRUE(IsWindow(Game->Window->Handle)) << "the window stays until the game is freed";
    }
}

TEST(Program, ShutsDownInOrderAndExitsWithZero) {
    fake::Reset();
    fake::OnSleep([](DWORD) { fake::PostQuit(); });
    EXPECT_EQ(RunProgram(), 0);
    fake::OnSleep(nullptr);
    std::vector<std::string> order;
    for (const auto& call : fake::Calls()) {
        if (call.Name == "glDeleteTextures" || call.Name == "wglDeleteContext" ||
            call.Name == "DestroyWindow" || call.Name == "UnregisterClassA") {
            order.push_back(call.Name);
        }
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"glDeleteTextures", "glDeleteTextures", "wglDeleteContext",
                                        "DestroyWindow", "UnregisterClassA"}));
}

TEST(Program, WithTheStaticClassTheLoopEndsWhenTheCloseBoxDestroysTheWindow) {
    fake::Reset();
    fake::FailClassRegistration(true);
    int frames = 0;
    fake::OnSleep([&](DWORD) {
        if (++frames == 3) fake::Post(fake::LastWindow(), WM_CLOSE);
        if (frames > 100) FAIL() << "the loop did not end";
    });
    EXPECT_EQ(RunProgram(), 0);
    fake::OnSleep(nullptr);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(fake::CountCalls("UnregisterClassA"), 0u);
}

TEST(Program, ReportsAWindowOrContextThatCannotBeMadeAndExitsNonZero) {
    struct Case {
        bool window;
        const char* expected;
    };
    for (Case c : {Case{true, "Plumvane cannot open its window: No available video device"},
                   Case{false,
                        "Plumvane cannot open its window: no OpenGL context: "
                        "No available video device"}}) {
        fake::Reset();
        if (c.window) {
            fake::FailWindowCreation("No available video device");
        } else {
            fake::FailContextCreation("No available video device");
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunProgram(), 1);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.expected), std::string::npos) << err;
        auto boxes = fake::CallsNamed("MessageBoxA");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, std::string("Plumvane|") + c.expected);
        EXPECT_EQ(fake::CountCalls("UnregisterClassA"), 1u);
        EXPECT_EQ(fake::CountCalls("glTexImage2D"), 0u) << "no GL work without a context";
    }
}

}  // namespace
