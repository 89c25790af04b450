// winmm MIDI out on a FluidSynth synthesiser played through an SDL2 audio device.
//
// Implemented: midiOutOpen of MIDI_MAPPER (or device 0) with CALLBACK_NULL; midiOutShortMsg for
// the channel messages (note-off, note-on with velocity 0 as note-off, key pressure, controller,
// program change, channel pressure, pitch bend); midiOutReset (every note off on every channel);
// midiOutClose. A handle is valid from a successful open until its close; any other handle gets
// MMSYSERR_INVALHANDLE and nothing happens.
// Not implemented: callbacks, other device ids, system and running-status messages (ignored),
// long messages, volume.
//
// The synthesiser, its soundfont and the limiter on its output are built in synth.cpp. Without a
// soundfont or an audio device midiOutOpen fails, leaves the handle alone and says on stderr, in
// one line, that the game runs silent and why.
#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/common/live_handles.h"
#include "platform/linux/synth.h"
#include "platform/win32.h"

struct HMIDIOUT__ {
    SDL_AudioDeviceID device = 0;
    std::unique_ptr<Synth> synth;
    std::unique_ptr<Limiter> limiter;
    bool audioStarted = false;

    HMIDIOUT__() = default;
    HMIDIOUT__(const HMIDIOUT__&) = delete;
    HMIDIOUT__& operator=(const HMIDIOUT__&) = delete;
    // Stop the audio first: the device's callback uses the synthesiser.
    ~HMIDIOUT__() {
        if (device != 0) SDL_CloseAudioDevice(device);
        synth.reset();
        if (audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
};

namespace {

// Small enough that an effect note is heard within about 15 ms of being sent.
constexpr Uint16 kBufferFrames = 256;
constexpr int kPreferredRate = 44100;

// The open handles; the game uses one, but nothing here depends on that.
std::mutex registryLock;
std::vector<std::unique_ptr<HMIDIOUT__>> registry;

void Render(void* userData, Uint8* stream, int length) {
    auto* out = static_cast<HMIDIOUT__*>(userData);
    int frames = length / static_cast<int>(2 * sizeof(float));
    float* samples = reinterpret_cast<float*>(stream);
    fluid_synth_write_float(out->synth->synth, frames, samples, 0, 2, samples, 1, 2);
    out->limiter->Process(samples, frames);
}

void ReportSilence(const std::string& why) {
    std::fprintf(stderr, "Plumvane runs without sound: %s\n", why.c_str());
}

// The ALSA library prints each failed attempt to find a card on stderr; SDL reports the outcome,
// which is the one line worth showing.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// Builds a started output, or gives the reason why not.
std::unique_ptr<HMIDIOUT__> StartOutput(MMRESULT& code, std::string& why) {
    auto out = std::make_unique<HMIDIOUT__>();

    snd_lib_error_set_handler(QuietAlsa);
    bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    out->audioStarted = started;
    SDL_AudioSpec have{};
    if (started) {
        // Opened paused: the callback must not run before the synthesiser exists. SDL converts
        // from float stereo to whatever the device takes; only the rate follows the device.
        SDL_AudioSpec want{};
        want.freq = kPreferredRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = kBufferFrames;
        want.callback = Render;
        want.userdata = out.get();
        out->device =
            SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    }
    snd_lib_error_set_handler(nullptr);
    if (!started) {
        code = MMSYSERR_NODRIVER;
        why = std::string("no audio driver: ") + SDL_GetError();
        return nullptr;
    }
    if (out->device == 0) {
        code = MMSYSERR_NODRIVER;
        why = std::string("no audio device: ") + SDL_GetError();
        return nullptr;
    }

    out->synth = StartSynth(have.freq, why);
    if (out->synth == nullptr) {
        code = MMSYSERR_NODRIVER;
        return nullptr;
    }
    out->limiter = std::make_unique<Limiter>(have.freq);

    SDL_PauseAudioDevice(out->device, 0);
    return out;
}

}  // namespace

MMRESULT WINAPI midiOutOpen(LPHMIDIOUT handle, UINT deviceId, DWORD_PTR callback,
                            DWORD_PTR instance, DWORD flags) {
    (void)callback;
    (void)instance;
    if (handle == nullptr || flags != CALLBACK_NULL) return MMSYSERR_ERROR;
    if (deviceId != MIDI_MAPPER && deviceId != 0) return MMSYSERR_BADDEVICEID;

    MMRESULT code = MMSYSERR_NOERROR;
    std::string why;
    std::unique_ptr<HMIDIOUT__> out = StartOutput(code, why);
    if (out == nullptr) {
        ReportSilence(why);
        return code;
    }
    std::lock_guard<std::mutex> guard(registryLock);
    *handle = out.get();
    registry.push_back(std::move(out));
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiOutShortMsg(HMIDIOUT handle, DWORD message) {
    std::lock_guard<std::mutex> guard(registryLock);
    HMIDIOUT__* out = FindLive(registry, handle);
    if (out == nullptr) return MMSYSERR_INVALHANDLE;

    SDL_LockAudioDevice(out->device);
    PlayShortMessage(out->synth->synth, message);
    SDL_UnlockAudioDevice(out->device);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiOutReset(HMIDIOUT handle) {
    std::lock_guard<std::mutex> guard(registryLock);
    HMIDIOUT__* out = FindLive(registry, handle);
    if (out == nullptr) return MMSYSERR_INVALHANDLE;
    SDL_LockAudioDevice(out->device);
    fluid_synth_all_notes_off(out->synth->synth, -1);
    SDL_UnlockAudioDevice(out->device);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiOutClose(HMIDIOUT handle) {
    std::unique_ptr<HMIDIOUT__> closing;
    {
        std::lock_guard<std::mutex> guard(registryLock);
        auto found = std::find_if(registry.begin(), registry.end(),
                                  [&](const auto& open) { return open.get() == handle; });
        if (found == registry.end()) return MMSYSERR_INVALHANDLE;
        closing = std::move(*found);
        registry.erase(found);
    }
    // The audio stops and the synthesiser is freed here, outside the registry's lock.
    closing.reset();
    return MMSYSERR_NOERROR;
}
