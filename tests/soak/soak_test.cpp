// A million frames of the real game loop on the fake platform, with random frame times from 0
// to 50 ms, random input and now and then a new client size. Every frame the state must make
// sense; after warm-up the heap must stay flat. Built with AddressSanitizer and UBSan, so a bad
// access or undefined arithmetic anywhere in those frames ends the run with a report.
//
// PLUMVANE_SOAK_FRAMES and PLUMVANE_SOAK_SEED change the length and the seed for a local run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

#include "app/game.h"
#include "platform/fake/fake.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime; GCC ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

const long kDefaultFrames = 1'000'000;
const long kWarmUpFrames = 100'000;
// Live heap may move by a few blocks (a caption one digit longer), never by a growing store.
const size_t kHeapGrowthBound = 64 * 1024;
// Pipes are moved one by one in single precision, so their spacing drifts by rounding within
// a round; a wrong wrap or a skipped move is off by far more.
const float kSpacingTolerance = 0.01f;

// Bytes the program has allocated and not freed. Under ASan, freed blocks sit in quarantine and
// the resident size says nothing, so the allocator's own count is used.
size_t LiveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

long FromEnvironment(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != 0 ? std::strtol(text, nullptr, 10) : fallback;
}

// What the previous frame left, to check what may change from one frame to the next.
struct TLastFrame {
    int32_t Score = 0;
    int32_t HighScore = 0;
    bool Crashed = false;
};

// The first rule the game's state breaks, or "" when it keeps them all.
std::string BrokenRule(const TGame& game, const TLastFrame& last) {
    std::ostringstream out;
    if (!(game.Intensity >= 0 && game.Intensity <= 1)) out << "Intensity " << game.Intensity;
    const float y = game.Bird.Pos.Y;
    if (!(y >= -11 && y <= 11) || game.Bird.Pos.X != -9) {
        out << "bird at (" << game.Bird.Pos.X << ", " << y << ")";
    }
    for (int i = 0; i < 6; ++i) {
        const float gap = game.Pipes[(i + 1) % 6].X - game.Pipes[i].X;
        const float spacing = gap - 42.0f * std::floor(gap / 42.0f);
        if (!(std::fabs(spacing - 7.0f) <= kSpacingTolerance)) {
            out << "pipes " << i << " and " << (i + 1) % 6 << " at " << game.Pipes[i].X << " and "
                << game.Pipes[(i + 1) % 6].X;
        }
    }
    const int64_t events = static_cast<int64_t>(game.Audio.Events.size());
    if (events == 0 || game.Audio.Position < 0 || game.Audio.Position > events) {
        out << "music at " << game.Audio.Position << " of " << events << " events";
    }
    const bool reset = last.Crashed && !game.Crash.Crashed;
    if (reset) {
        if (game.Score != 0 || game.HighScore != std::max(last.HighScore, last.Score)) {
            out << "reset from score " << last.Score << " and best " << last.HighScore
                << " to score " << game.Score << " and best " << game.HighScore;
        }
    } else if (game.Score < last.Score || game.Score > last.Score + 1 ||
               game.HighScore != last.HighScore) {
        // Pipes 7 apart moving at most 0.35 a frame: one pass per frame at most.
        out << "score " << last.Score << " to " << game.Score << ", best " << last.HighScore
            << " to " << game.HighScore << " within a round";
    }
    if (!game.Playing && game.Crash.Crashed) out << "crashed while not playing";
    if (!(game.RestartTimer <= 2)) out << "RestartTimer " << game.RestartTimer;
    return out.str();
}

// The player: each round either steers for the next gap (with a slip now and then), presses at
// random, or presses on almost every frame. Stray messages that must not count as input come
// in between.
class TPlayer {
public:
    explicit TPlayer(uint64_t seed) : random_(seed) {}

    void NewRound() {
        style_ = Uniform(0, 9);
    }

    // Posts the input for the next frame.
    void Play(const TGame& game) {
        const HWND window = game.Window->Handle;
        bool press = false;
        if (style_ < 6) {
            const bool slip = Uniform(0, 49) == 0;
            press = Steer(game) != slip;
        } else if (style_ < 9) {
            press = Uniform(0, 9) == 0;
        } else {
            press = Uniform(0, 9) != 0;
        }
        if (press) {
            if (Uniform(0, 3) == 0) {
                fake::Post(window, WM_LBUTTONDOWN, 0, 0);
            } else {
                fake::Post(window, WM_KEYDOWN, Uniform(0x08, 0xFE), 0);
            }
        }
        switch (Uniform(0, 15)) {
            case 0:
                fake::Post(window, WM_KEYUP, Uniform(0x08, 0xFE), 0);
                break;
            case 1:
                fake::Post(window, WM_RBUTTONDOWN, 0, 0);
                break;
            case 2:
                fake::Post(window, WM_CHAR, Uniform(0x20, 0x7E), 0);
                break;
            case 3:
                fake::Post(window, 0x0200 /* WM_MOUSEMOVE */, 0, Uniform(0, 0xFFFFF));
                break;
            default:
                break;
        }
    }

    // 0 to 50 ms, in whole milliseconds as the tick counter gives them.
    uint64_t FrameMilliseconds() {
        return static_cast<uint64_t>(Uniform(0, 50));
    }

    // Now and then the window is resized, or minimised to nothing.
    void MaybeResize() {
        static const int kSizes[][2] = {{884, 481}, {0, 0}, {481, 884}, {1, 1}, {3840, 60}};
        if (Uniform(0, 49'999) != 0) return;
        const auto& size = kSizes[Uniform(0, 4)];
        fake::SetClientSize(size[0], size[1]);
    }

private:
    // Flap when below the middle of the next gap and falling.
    bool Steer(const TGame& game) {
        const TBird& bird = game.Bird;
        const TPipe* next = nullptr;
        for (const TPipe& pipe : game.Pipes) {
            if (pipe.X + pipe.HalfWidth + bird.Radius < bird.Pos.X) continue;
            if (next == nullptr || pipe.X < next->X) next = &pipe;
        }
        if (next == nullptr) return false;
        const float middle = (next->GetRect(false).Y1 + next->GetRect(true).Y0) * 0.5f;
        return bird.Pos.Y < middle - 1.5f && bird.Vel.Y <= 0;
    }

    int Uniform(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }

    std::mt19937_64 random_;
    int style_ = 0;
};

TEST(Soak, AMillionRandomFramesKeepTheRulesAndTheHeapFlat) {
    const long frames = FromEnvironment("PLUMVANE_SOAK_FRAMES", kDefaultFrames);
    const uint64_t seed = static_cast<uint64_t>(FromEnvironment("PLUMVANE_SOAK_SEED", 20240611));
    ASSERT_GT(frames, kWarmUpFrames) << "the heap is compared from frame " << kWarmUpFrames;

    fake::Reset();
    fake::SetRecording(false);
    fake::SetTicks(123'456);
    CreateGame();
    Game->Start();

    TPlayer player(seed);
    TLastFrame last;
    long frame = 0;
    long rounds = 0;
    int32_t bestScore = 0;
    size_t heapAfterWarmUp = 0;
    std::string failure;
    const auto started = std::chrono::steady_clock::now();

    // Runs inside each frame's Sleep(1): the frame has been updated, drawn and shown.
    fake::OnSleep([&](DWORD slept) {
        ++frame;
        std::string broken = BrokenRule(*Game, last);
        if (!broken.empty()) {
            failure = "frame " + std::to_string(frame) + ": " + broken;
            Game->Running = false;
            return;
        }
        if (last.Crashed && !Game->Crash.Crashed) {
            ++rounds;
            player.NewRound();
        }
        bestScore = std::max(bestScore, Game->Score);
        last = {Game->Score, Game->HighScore, Game->Crash.Crashed};
        if (frame == kWarmUpFrames) heapAfterWarmUp = LiveHeapBytes();
        if (frame >= frames) {
            Game->Running = false;
            return;
        }
        player.Play(*Game);
        player.MaybeResize();
        fake::SetTicks(fake::Ticks() - slept + player.FrameMilliseconds());
    });
    Game->Run();
    const size_t heapAtEnd = LiveHeapBytes();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    fake::OnSleep(nullptr);
    DestroyGame();

    std::printf(
        "soak: %ld frames in %.1f s, seed %llu, %ld rounds, best score %d, "
        "heap %zu bytes after warm-up and %zu at the end\n",
        frame, seconds, static_cast<unsigned long long>(seed), rounds, bestScore, heapAfterWarmUp,
        heapAtEnd);
    ASSERT_EQ(failure, "");
    EXPECT_EQ(frame, frames);
    EXPECT_LE(heapAtEnd, heapAfterWarmUp + kHeapGrowthBound)
        << "the heap grew by " << (heapAtEnd - heapAfterWarmUp) << " bytes after warm-up";
}

}  // namespace
