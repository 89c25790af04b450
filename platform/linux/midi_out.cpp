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
// The soundfont is FluidSynth's configured default, else the first General MIDI soundfont found
// in the usual system places. Without a soundfont or an audio device midiOutOpen fails, leaves
// the handle alone and says on stderr, once, that the game runs silent and why.
#include <SDL.h>
#include <fluidsynth.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32.h"

struct HMIDIOUT__ {
    SDL_AudioDeviceID device = 0;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    bool audioStarted = false;

    HMIDIOUT__() = default;
    HMIDIOUT__(const HMIDIOUT__&) = delete;
    HMIDIOUT__& operator=(const HMIDIOUT__&) = delete;
    // Stop the audio first: the device's callback uses the synthesiser.
    ~HMIDIOUT__() {
        if (device != 0) SDL_CloseAudioDevice(device);
        if (synth != nullptr) delete_fluid_synth(synth);
        if (settings != nullptr) delete_fluid_settings(settings);
        if (audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
};

namespace {

constexpr const char* kSoundfontPaths[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/soundfonts/default.sf2",
};

// Small enough that an effect note is heard within about 15 ms of being sent.
constexpr Uint16 kBufferFrames = 256;
constexpr int kPreferredRate = 44100;
// Four voices at full velocity plus reverb stay below full scale at this gain.
constexpr double kGain = 0.5;

// The open handles; the game uses one, but nothing here depends on that.
std::mutex registryLock;
std::vector<std::unique_ptr<HMIDIOUT__>> registry;

HMIDIOUT__* Live(HMIDIOUT handle) {
    for (const auto& open : registry) {
        if (open.get() == handle) return open.get();
    }
    return nullptr;
}

// FluidSynth writes warnings and notes to stderr by default; only its errors are worth showing.
void FluidLog(int level, const char* message, void*) {
    if (level == FLUID_PANIC || level == FLUID_ERR)
        std::fprintf(stderr, "fluidsynth: %s\n", message);
}

void RouteFluidLog() {
    static std::once_flag routed;
    std::call_once(routed, [] {
        fluid_set_log_function(FLUID_PANIC, FluidLog, nullptr);
        fluid_set_log_function(FLUID_ERR, FluidLog, nullptr);
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    });
}

bool Readable(const std::string& path) {
    return !path.empty() && access(path.c_str(), R_OK) == 0;
}

std::vector<std::string> SoundfontCandidates(fluid_settings_t* settings) {
    std::vector<std::string> candidates;
    char* configured = nullptr;
    if (fluid_settings_dupstr(settings, "synth.default-soundfont", &configured) == FLUID_OK &&
        configured != nullptr) {
        candidates.emplace_back(configured);
        fluid_free(configured);
    }
    for (const char* path : kSoundfontPaths) {
        if (std::find(candidates.begin(), candidates.end(), path) == candidates.end()) {
            candidates.emplace_back(path);
        }
    }
    return candidates;
}

void Render(void* userData, Uint8* stream, int length) {
    auto* out = static_cast<HMIDIOUT__*>(userData);
    int frames = length / static_cast<int>(2 * sizeof(float));
    float* samples = reinterpret_cast<float*>(stream);
    fluid_synth_write_float(out->synth, frames, samples, 0, 2, samples, 1, 2);
}

void ReportSilence(const std::string& why) {
    std::fprintf(stderr, "Plumvane runs without sound: %s\n", why.c_str());
}

// Builds a started output, or gives the reason why not.
std::unique_ptr<HMIDIOUT__> StartOutput(MMRESULT& code, std::string& why) {
    auto out = std::make_unique<HMIDIOUT__>();
    RouteFluidLog();
    out->settings = new_fluid_settings();
    if (out->settings == nullptr) {
        code = MMSYSERR_ERROR;
        why = "the synthesiser's settings could not be made";
        return nullptr;
    }

    std::string soundfont;
    for (const std::string& candidate : SoundfontCandidates(out->settings)) {
        if (Readable(candidate)) {
            soundfont = candidate;
            break;
        }
    }
    if (soundfont.empty()) {
        code = MMSYSERR_NODRIVER;
        why = "no General MIDI soundfont found (install one, e.g. the package timgm6mb-soundfont)";
        return nullptr;
    }

    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        code = MMSYSERR_NODRIVER;
        why = std::string("no audio driver: ") + SDL_GetError();
        return nullptr;
    }
    out->audioStarted = true;

    // Opened paused: the callback must not run before the synthesiser exists. SDL converts from
    // float stereo to whatever the device takes; only the rate follows the device.
    SDL_AudioSpec want{};
    want.freq = kPreferredRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = Render;
    want.userdata = out.get();
    SDL_AudioSpec have{};
    out->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (out->device == 0) {
        code = MMSYSERR_NODRIVER;
        why = std::string("no audio device: ") + SDL_GetError();
        return nullptr;
    }

    fluid_settings_setnum(out->settings, "synth.sample-rate", have.freq);
    fluid_settings_setnum(out->settings, "synth.gain", kGain);
    // A full General MIDI soundfont can be 150 MB; only the presets a channel selects are read.
    fluid_settings_setint(out->settings, "synth.dynamic-sample-loading", 1);
    out->synth = new_fluid_synth(out->settings);
    if (out->synth == nullptr) {
        code = MMSYSERR_ERROR;
        why = "the synthesiser could not be started";
        return nullptr;
    }
    if (fluid_synth_sfload(out->synth, soundfont.c_str(), 1) == FLUID_FAILED) {
        code = MMSYSERR_NODRIVER;
        why = "the soundfont " + soundfont + " could not be loaded";
        return nullptr;
    }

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
    HMIDIOUT__* out = Live(handle);
    if (out == nullptr) return MMSYSERR_INVALHANDLE;

    int status = message & 0xFF;
    int channel = status & 0x0F;
    int data1 = (message >> 8) & 0x7F;
    int data2 = (message >> 16) & 0x7F;
    fluid_synth_t* synth = out->synth;
    SDL_LockAudioDevice(out->device);
    switch (status & 0xF0) {
        case 0x80:
            fluid_synth_noteoff(synth, channel, data1);
            break;
        case 0x90:
            if (data2 == 0) {
                fluid_synth_noteoff(synth, channel, data1);
            } else {
                fluid_synth_noteon(synth, channel, data1, data2);
            }
            break;
        case 0xA0:
            fluid_synth_key_pressure(synth, channel, data1, data2);
            break;
        case 0xB0:
            fluid_synth_cc(synth, channel, data1, data2);
            break;
        case 0xC0:
            fluid_synth_program_change(synth, channel, data1);
            break;
        case 0xD0:
            fluid_synth_channel_pressure(synth, channel, data1);
            break;
        case 0xE0:
            fluid_synth_pitch_bend(synth, channel, data1 | data2 << 7);
            break;
        default:
            break;  // running status or a system message: not sent
    }
    SDL_UnlockAudioDevice(out->device);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiOutReset(HMIDIOUT handle) {
    std::lock_guard<std::mutex> guard(registryLock);
    HMIDIOUT__* out = Live(handle);
    if (out == nullptr) return MMSYSERR_INVALHANDLE;
    SDL_LockAudioDevice(out->device);
    fluid_synth_all_notes_off(out->synth, -1);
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
