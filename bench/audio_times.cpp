// Preloaded into the game by bench/run (LD_PRELOAD) to time its sound, so that the game itself
// measures nothing: it wraps the audio device's callback that SDL_OpenAudioDevice is given, and
// FluidSynth's note-on. When the device is paused (the layer pauses it for good before it lets
// it go; its callback renders nothing after that), or else at SDL_CloseAudioDevice, it writes
// into the file PLUMVANE_AUDIO_TIMES names:
//
//   device RATE FRAMES         the rate and buffer SDL granted
//   soundfont PATH             the soundfont the synthesiser loaded
//   noteon CHANNEL KEY VELOCITY PLAYED RENDERED
//
// one line per note-on: when it reached the synthesiser, and when the callback that first
// rendered it returned (CLOCK_MONOTONIC, ns; RENDERED 0 if none did).
#include <SDL.h>
#include <dlfcn.h>
#include <fluidsynth.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct NoteOn {
    int channel, key, velocity;
    long long played, rendered;
};

// The note-ons are played on the game's thread (or the synthesiser's worker) and stamped in the
// audio callback.
std::mutex lock;
std::vector<NoteOn> notes;
size_t rendered = 0;
SDL_AudioDeviceID device = 0;
SDL_AudioCallback realCallback = nullptr;
int rate = 0, frames = 0;
std::string soundfont;
bool written = false;

long long NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

template <typename Function>
Function Real(const char* name) {
    auto function = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    if (function == nullptr) {
        std::fprintf(stderr, "audio_times: %s not found\n", name);
        std::abort();
    }
    return function;
}

void Stamped(void* userData, Uint8* stream, int length) {
    realCallback(userData, stream, length);
    std::lock_guard<std::mutex> guard(lock);
    if (rendered == notes.size()) return;
    const long long now = NowNs();
    for (; rendered < notes.size(); ++rendered) notes[rendered].rendered = now;
}

void Write() {
    const char* path = std::getenv("PLUMVANE_AUDIO_TIMES");
    if (path == nullptr || *path == 0) return;
    FILE* file = std::fopen(path, "w");
    if (file == nullptr) {
        std::perror("audio_times: cannot write the times");
        return;
    }
    std::lock_guard<std::mutex> guard(lock);
    std::fprintf(file, "device %d %d\n", rate, frames);
    if (!soundfont.empty()) std::fprintf(file, "soundfont %s\n", soundfont.c_str());
    for (const NoteOn& n : notes) {
        std::fprintf(file, "noteon %d %d %d %lld %lld\n", n.channel, n.key, n.velocity, n.played,
                     n.rendered);
    }
    std::fclose(file);
}

}  // namespace

extern "C" {

SDL_AudioDeviceID SDL_OpenAudioDevice(const char* name, int isCapture, const SDL_AudioSpec* want,
                                      SDL_AudioSpec* have, int allowedChanges) {
    static const auto real = Real<decltype(&SDL_OpenAudioDevice)>("SDL_OpenAudioDevice");
    if (want == nullptr || want->callback == nullptr || device != 0) {
        return real(name, isCapture, want, have, allowedChanges);
    }
    SDL_AudioSpec wrapped = *want;
    realCallback = want->callback;
    wrapped.callback = Stamped;
    device = real(name, isCapture, &wrapped, have, allowedChanges);
    if (device != 0 && have != nullptr) {
        rate = have->freq;
        frames = have->samples;
    }
    return device;
}

// Written at the pause: the layer closes the device on a thread that the program's end does not
// wait for.
void SDL_PauseAudioDevice(SDL_AudioDeviceID id, int pauseOn) {
    static const auto real = Real<decltype(&SDL_PauseAudioDevice)>("SDL_PauseAudioDevice");
    real(id, pauseOn);
    if (pauseOn != 0 && id != 0 && id == device) {
        Write();
        written = true;
    }
}

void SDL_CloseAudioDevice(SDL_AudioDeviceID id) {
    static const auto real = Real<decltype(&SDL_CloseAudioDevice)>("SDL_CloseAudioDevice");
    real(id);
    if (id != 0 && id == device && !written) Write();
}

int fluid_synth_noteon(fluid_synth_t* synth, int channel, int key, int velocity) {
    static const auto real = Real<decltype(&fluid_synth_noteon)>("fluid_synth_noteon");
    const int result = real(synth, channel, key, velocity);
    std::lock_guard<std::mutex> guard(lock);
    notes.push_back({channel, key, velocity, NowNs(), 0});
    return result;
}

// The layer loads its soundfont under a name of its own that ends in ": PATH".
int fluid_synth_sfload(fluid_synth_t* synth, const char* filename, int resetPresets) {
    static const auto real = Real<decltype(&fluid_synth_sfload)>("fluid_synth_sfload");
    const char* path = std::strstr(filename, ": ");
    {
        std::lock_guard<std::mutex> guard(lock);
        soundfont = path != nullptr ? path + 2 : filename;
    }
    return real(synth, filename, resetPresets);
}

}  // extern "C"
