// The game's own work per frame: TGame::Update plus TGame::Render into a GL that does nothing
// (bench/null_gl.cpp; the rest of the platform is the fake with recording off), in a round in
// play with six pipes on screen.
//
// Every iteration starts from the same moment of play, so the figure is one frame's cost rather
// than an average over rounds that crash and wait. The floor replays the very GL calls that
// frame makes, with no game logic, so the two side by side show what the game adds to the calls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

#include "app/game.h"
#include "bench/null_gl.h"
#include "bench/replay.h"
#include "bench/scene.h"
#include "platform/fake/fake.h"

namespace {

const float kFrameTime = 1.0f / 60.0f;

// Everything TGame::Update changes in a frame of play, to start each iteration from the same
// moment. The music is left to run on: its position only moves forward and wraps.
struct TRoundState {
    TBird Bird;
    TCrash Crash;
    float RestartTimer;
    bool Playing;
    TPipe Pipes[6];
    int32_t Score;
    int32_t HighScore;
    float Intensity;
};

// From the game to a saved state or back: the fields have the same names in both.
template <typename From, typename To>
void CopyRound(const From& from, To& to) {
    to.Bird = from.Bird;
    to.Crash = from.Crash;
    to.RestartTimer = from.RestartTimer;
    to.Playing = from.Playing;
    std::copy(std::begin(from.Pipes), std::end(from.Pipes), std::begin(to.Pipes));
    to.Score = from.Score;
    to.HighScore = from.HighScore;
    to.Intensity = from.Intensity;
}

TRoundState StartPlaying() {
    fake::Reset();
    CreateGame();
    Game->Start();
    PutInPlay(*Game);
    fake::SetRecording(false);
    TRoundState state{};
    CopyRound(*Game, state);
    return state;
}

const TRoundState& Playing() {
    static const TRoundState state = StartPlaying();
    return state;
}

void CheckStillPlaying(benchmark::State& bench) {
    if (Game->Crash.Crashed || !Game->Playing) bench.SkipWithError("the round ended in the frame");
}

void BM_Frame(benchmark::State& bench) {
    const TRoundState& start = Playing();
    for (auto _ : bench) {
        CopyRound(start, *Game);
        Game->Update(kFrameTime);
        Game->Render();
    }
    CheckStillPlaying(bench);
}
BENCHMARK(BM_Frame);

void BM_Update(benchmark::State& bench) {
    const TRoundState& start = Playing();
    for (auto _ : bench) {
        CopyRound(start, *Game);
        Game->Update(kFrameTime);
    }
    CheckStillPlaying(bench);
}
BENCHMARK(BM_Update);

void BM_Render(benchmark::State& bench) {
    CopyRound(Playing(), *Game);
    for (auto _ : bench) Game->Render();
}
BENCHMARK(BM_Render);

// ---- The floor: one frame's GL calls replayed from a capture, with nothing computed ----------

// How many times over the frame's quads cover the window: what a software rasteriser pays for,
// beside the clear that is all the floor program draws. The view's shorter side spans 20 units.
double WindowLayers(const std::vector<null_gl::TCall>& frame) {
    int32_t width = 0;
    int32_t height = 0;
    Game->Window->ClientSize(width, height);
    const double shorter = std::min(width, height);
    const double viewArea = (20.0 * width / shorter) * (20.0 * height / shorter);
    double area = 0;
    std::vector<std::pair<double, double>> quad;
    for (const null_gl::TCall& call : frame) {
        if (call.Op != null_gl::TOp::glVertex2f) continue;
        quad.emplace_back(call.V[0], call.V[1]);
        if (quad.size() < 4) continue;
        double twice = 0;  // the shoelace formula
        for (size_t i = 0; i < 4; ++i) {
            const auto& [x0, y0] = quad[i];
            const auto& [x1, y1] = quad[(i + 1) % 4];
            twice += x0 * y1 - x1 * y0;
        }
        area += std::fabs(twice) / 2;
        quad.clear();
    }
    return area / viewArea;
}

void BM_FrameCallsOnly(benchmark::State& bench) {
    CopyRound(Playing(), *Game);
    null_gl::StartCapture();
    Game->Update(kFrameTime);
    Game->Render();
    const null_gl::TCapture capture = null_gl::StopCapture();
    const std::vector<null_gl::TCall>& frame = capture.Calls;
    TReplayer replayer;
    for (auto _ : bench) replayer.Play(capture);
    bench.counters["gl_calls"] = static_cast<double>(frame.size());
    bench.counters["window_layers"] = WindowLayers(frame);
}
BENCHMARK(BM_FrameCallsOnly);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (Game != nullptr) DestroyGame();
    return 0;
}
