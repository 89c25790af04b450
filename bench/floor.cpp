// The floors the game is measured against, in one bare SDL2 program of our own: the same
// 900 x 520 OpenGL window (double-buffered, RGBA 8-8-8-8, depth 16) and nothing of the game.
//
//   plumvane_floor once | loop           the bare window: a clear and a swap a frame
//   plumvane_floor replay CAPTURE SCREEN once | loop
//                                        the game's own GL calls, captured by plumvane_capture:
//                                        its start-up (the atlases uploaded), then each frame
//                                        the captured frame of SCREEN (waiting or play)
//   plumvane_floor renderer              print the OpenGL renderer the window got, and exit
//
// "once" shows one frame and exits; "loop" pumps events, draws, swaps and sleeps 1 ms, as the
// game's loop does, until closed or sent SIGTERM, with the caption "Plumvane floor FPS: N"
// worked out exactly as the game's caption is (mean frame time over each second of
// millisecond ticks). After the first swap returns it prints "first-swap NS" (CLOCK_MONOTONIC)
// on stdout, as the game's bench build does.
#include <SDL.h>
#include <SDL_opengl.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/gl_capture.h"
#include "bench/replay.h"

namespace {

using gl_capture::TCapture;

SDL_Window* OpenWindow() {
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    return SDL_CreateWindow("Plumvane floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 900,
                            520, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
}

struct Scene {
    const TCapture* startup = nullptr;  // null: the bare window
    const TCapture* frame = nullptr;
    TReplayer replayer;
};

void Frame(SDL_Window* window, Scene& scene) {
    if (scene.frame != nullptr) {
        scene.replayer.Play(*scene.frame);
    } else {
        glClearColor(0.4f, 0.6f, 0.9f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    SDL_GL_SwapWindow(window);
}

void SayFirstSwap() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("first-swap %lld\n", static_cast<long long>(now.tv_sec) * 1000000000 + now.tv_nsec);
    std::fflush(stdout);
}

// The events waiting, as the game's loop takes them before each frame; false once closed.
bool PumpEvents() {
    bool running = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) running = false;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
            running = false;
        }
    }
    return running;
}

void Loop(SDL_Window* window, Scene& scene) {
    double total = 0;  // ms gathered since the caption was last refreshed
    uint64_t count = 0;
    std::string caption;
    for (bool running = true; running;) {
        const uint64_t start = SDL_GetTicks64();
        running = PumpEvents();
        Frame(window, scene);
        SDL_Delay(1);
        total += static_cast<double>(SDL_GetTicks64() - start);
        ++count;
        if (total >= 1000) {
            const double average = total / static_cast<double>(count) * 0.001;
            std::string next =
                "Plumvane floor FPS: " + std::to_string(std::lround(std::nearbyint(1 / average)));
            if (next != caption) SDL_SetWindowTitle(window, next.c_str());
            caption = next;
            total = 0;
            count = 0;
        }
    }
}

int Usage() {
    std::fprintf(stderr,
                 "usage: plumvane_floor once|loop|renderer\n"
                 "       plumvane_floor replay CAPTURE waiting|play once|loop\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc >= 2 ? argv[1] : "";
    std::vector<gl_capture::TSection> sections;
    Scene scene;
    if (mode == "replay") {
        if (argc != 5) return Usage();
        if (!gl_capture::Read(argv[2], sections)) {
            std::fprintf(stderr, "plumvane_floor: %s is not a capture that can be read\n", argv[2]);
            return 1;
        }
        for (const auto& section : sections) {
            if (section.Name == "startup") scene.startup = &section.Capture;
            if (section.Name == argv[3]) scene.frame = &section.Capture;
        }
        if (scene.startup == nullptr || scene.frame == nullptr) {
            std::fprintf(stderr, "plumvane_floor: %s has no start-up or no %s frame\n", argv[2],
                         argv[3]);
            return 1;
        }
        mode = argv[4];
    } else if (argc != 2) {
        return Usage();
    }
    if (mode != "once" && mode != "loop" && mode != "renderer") return Usage();

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "plumvane_floor: no video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = OpenWindow();
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr) {
        std::fprintf(stderr, "plumvane_floor: no OpenGL window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    if (mode == "renderer") {
        std::printf("%s, OpenGL %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                    reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    } else {
        if (scene.startup != nullptr) scene.replayer.Play(*scene.startup);
        PumpEvents();
        Frame(window, scene);
        SayFirstSwap();
        if (mode == "loop") Loop(window, scene);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
