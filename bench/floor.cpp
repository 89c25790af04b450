// The floor the game is measured against: the least a program can do to show the game's window.
// It opens the same 900 x 520 OpenGL window (double-buffered, RGBA 8-8-8-8, depth 16) through
// SDL2 and nothing else: no fonts, no synthesiser, no drawing beyond a clear.
//
//   plumvane_floor once   open, clear, swap once, exit (the start-up floor)
//   plumvane_floor loop   pump events, clear, swap, sleep 1 ms, until closed or sent SIGTERM
//   plumvane_floor renderer   print the OpenGL renderer the window got, and exit
//
// In loop mode the caption reads "Plumvane floor FPS: N" with N worked out exactly as the
// game's caption is (mean frame time over each second of millisecond ticks), so bench/run reads
// both programs' frame rates the same way.
#include <SDL.h>
#include <SDL_opengl.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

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

void Frame(SDL_Window* window) {
    glClearColor(0.4f, 0.6f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
}

void Loop(SDL_Window* window) {
    double total = 0;  // ms gathered since the caption was last refreshed
    uint64_t count = 0;
    std::string caption;
    for (bool running = true; running;) {
        const uint64_t start = SDL_GetTicks64();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) running = false;
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
                running = false;
            }
        }
        Frame(window);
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

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 2 ? argv[1] : "";
    if (mode != "once" && mode != "loop" && mode != "renderer") {
        std::fprintf(stderr, "usage: plumvane_floor once|loop|renderer\n");
        return 2;
    }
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
    if (mode == "loop") {
        Loop(window);
    } else if (mode == "renderer") {
        std::printf("%s, OpenGL %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                    reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    } else {
        Frame(window);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
