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
// midiOutOpen opens the audio device (on the caller's thread, as SDL wants) and the soundfont
// file, and returns; the synthesiser is built and the soundfont read (synth.cpp) on a worker
// thread that starts once the first frame is on screen (the first SwapBuffers has returned, or at
// once where no window waits for one), so that the game's start-up shares no CPU with it.
// Messages and resets sent meanwhile are queued and played in order once it is ready, keeping their
// spacing (CatchUp in midi_out.h): the audio callback plays each at its frame. Until then the
// device plays silence. An offline output (midi_out.h) has no device and no worker: it is rendered
// when asked, for the mix measurement. Without an audio device or a soundfont file to open,
// midiOutOpen fails and leaves the handle alone. A file that is not a soundfont (or a synthesiser
// that cannot be built) is only found on the worker, after midiOutOpen has returned: the output
// then stays silent, the calls on the handle return MMSYSERR_NODRIVER, and midiOutClose still
// succeeds. Either way one line on stderr says the game runs silent and why.
#include "platform/linux/midi_out.h"

#include <SDL.h>
#include <alsa/asoundlib.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/common/live_handles.h"
#include "platform/linux/fluidsynth.h"
#include "platform/linux/synth.h"
#include "platform/win32.h"

namespace {

enum class SynthState { Starting, Playing, Failed };

// midiOutReset while the synthesiser starts; not a short message (those use 24 bits).
constexpr uint32_t kQueuedReset = 0xFF000000u;

int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// A message (or kQueuedReset) waiting, with the time it was sent and (once the synthesiser is
// ready) the time it is due.
struct Pending {
    uint32_t message;
    int64_t sent;
    int64_t due;
};

}  // namespace

void CatchUp::Ready(int64_t firstSent, int64_t now) {
    readyAt_ = now;
    delay_ = std::max<int64_t>(0, now - firstSent);
    lastSent_ = firstSent;
}

int64_t CatchUp::Due(int64_t sent) {
    if (sent > readyAt_ && delay_ > 0) {
        delay_ = std::max<int64_t>(0, delay_ - (sent - std::max(lastSent_, readyAt_)) / 10);
    }
    lastSent_ = std::max(lastSent_, sent);
    return sent + delay_;
}

namespace {

// Closing an audio device waits for SDL's audio thread, which finishes its block and then sleeps
// twice a buffer's time (10 ms here) before it ends, and FluidSynth takes 15-30 ms to free a
// synthesiser that has played (most of it in lists walked for each item freed, and the samples'
// pages unlocked). Both go to a thread of its own, once the device is paused and the synthesiser
// no longer used, so that the game's shut-down goes on meanwhile. The next Wait (the next open, the
// start of SDL's video) joins it and then quits SDL's audio, where the output had started it, on
// the caller's thread: SDL counts its subsystems' users without a lock. At the program's end a
// device still closing is left to the process's exit, which cuts its last sleeps short; only SDL's
// disk driver is waited for, as its file is whole once it is closed.
class AudioCloser {
public:
    void Close(SDL_AudioDeviceID device, bool quitAudio, std::unique_ptr<Synth> synth) {
        std::lock_guard<std::mutex> guard(lock_);
        Finish();
        const char* driver = SDL_GetCurrentAudioDriver();
        writesFile_ = driver != nullptr && std::strcmp(driver, "disk") == 0;
        quitAudio_ = quitAudio;
        closing_ = std::thread([device, synth = std::move(synth)]() mutable {
            SDL_CloseAudioDevice(device);
            synth.reset();
        });
    }
    void Wait() {
        std::lock_guard<std::mutex> guard(lock_);
        Finish();
    }
    ~AudioCloser() {
        std::lock_guard<std::mutex> guard(lock_);
        if (!closing_.joinable()) return;
        if (writesFile_) {
            closing_.join();
        } else {
            closing_.detach();
        }
    }

private:
    void Finish() {
        if (closing_.joinable()) closing_.join();
        if (quitAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        quitAudio_ = false;
    }
    std::mutex lock_;
    std::thread closing_;
    bool quitAudio_ = false;
    bool writesFile_ = false;
};

// Defined before the registry, so that it outlives the handles left open at the program's end.
AudioCloser audioCloser;

// Closes the paused device (0: none) and frees the synthesiser, and quits SDL's audio if this
// output started it; without a device there is nothing to wait for.
void ReleaseAudio(SDL_AudioDeviceID device, bool quitAudio, std::unique_ptr<Synth> synth) {
    if (device != 0) {
        audioCloser.Close(device, quitAudio, std::move(synth));
        return;
    }
    synth.reset();
    if (quitAudio) {
        audioCloser.Wait();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

}  // namespace

struct HMIDIOUT__ {
    SDL_AudioDeviceID device = 0;
    bool audioStarted = false;
    int rate = 0;
    std::unique_ptr<Room> room;
    std::unique_ptr<Limiter> limiter;
    // Written by the worker before it sets the state to Playing, and read only after that.
    std::unique_ptr<Synth> synth;
    std::atomic<SynthState> state{SynthState::Starting};
    // Guards the queue, the catching up and the change from Starting, so that nothing overtakes
    // the queue. The audio callback plays what falls due.
    std::mutex queueLock;
    std::vector<Pending> queued;
    size_t nextQueued = 0;  // the first not yet played
    CatchUp catchUp;
    bool offline = false;
    // The opened soundfont, until the worker that loads it starts (after the first frame).
    std::unique_ptr<Synth> opened;
    std::thread worker;

    HMIDIOUT__() = default;
    HMIDIOUT__(const HMIDIOUT__&) = delete;
    HMIDIOUT__& operator=(const HMIDIOUT__&) = delete;
    // The worker first (a soundfont being read is waited for), then the audio, whose callback
    // uses the synthesiser: paused, it is not called again, and the device plays silence until
    // it is closed. Closing it and freeing the synthesiser are left to ReleaseAudio.
    ~HMIDIOUT__() {
        if (worker.joinable()) worker.join();
        if (device != 0) SDL_PauseAudioDevice(device, 1);
        ReleaseAudio(device, audioStarted, std::move(synth));
    }
};

namespace {

// Small enough that an effect note is heard within about 15 ms of being sent.
constexpr Uint16 kBufferFrames = 256;
constexpr int kPreferredRate = 44100;
// Enough for minutes of the song; a synthesiser that takes longer than that to start is not
// waited for by the queue, whose later messages are dropped.
constexpr size_t kMaxQueued = 1 << 16;

// The open handles; the game uses one, but nothing here depends on that.
std::mutex registryLock;
std::vector<std::unique_ptr<HMIDIOUT__>> registry;
// The rate of the offline outputs midiOutOpen makes, 0 for the audio device.
std::atomic<int> offlineRate{0};
// Whether a GL context has been made and no frame shown yet (under registryLock).
bool waitingForFrame = false;
// What sees each message sent to an offline output (TapOfflineMidiOut).
std::atomic<void (*)(int64_t)> offlineTap{nullptr};

void PlayOn(fluid_synth_t* synth, uint32_t message) {
    if (message == kQueuedReset) {
        Fluid().fluid_synth_all_notes_off(synth, -1);
    } else {
        PlayShortMessage(synth, message);
    }
}

// Renders a block, playing each queued message that falls due in it at its own frame. The block
// is rendered as of now; where the game's thread holds the queue, its messages wait a block.
void RenderCatchingUp(HMIDIOUT__& out, float* samples, int frames) {
    fluid_synth_t* synth = out.synth->synth;
    const FluidCalls& fluid = Fluid();
    int done = 0;
    std::unique_lock<std::mutex> guard(out.queueLock, std::try_to_lock);
    if (guard.owns_lock() && out.nextQueued < out.queued.size()) {
        const int64_t now = NowNs();
        while (out.nextQueued < out.queued.size()) {
            const Pending& next = out.queued[out.nextQueued];
            int64_t frame = (next.due - now) * out.rate / 1000000000;
            if (frame >= frames) break;
            if (frame > done) {
                fluid.fluid_synth_write_float(synth, int(frame) - done, samples, 2 * done, 2,
                                              samples, 2 * done + 1, 2);
                done = int(frame);
            }
            PlayOn(synth, next.message);
            ++out.nextQueued;
        }
        if (out.nextQueued == out.queued.size()) {
            out.queued.clear();
            out.nextQueued = 0;
        }
    }
    if (done < frames) {
        fluid.fluid_synth_write_float(synth, frames - done, samples, 2 * done, 2, samples,
                                      2 * done + 1, 2);
    }
}

void Render(void* userData, Uint8* stream, int length) {
    auto* out = static_cast<HMIDIOUT__*>(userData);
    if (out->state.load(std::memory_order_acquire) != SynthState::Playing) {
        std::memset(stream, 0, size_t(length));
        return;
    }
    int frames = length / static_cast<int>(2 * sizeof(float));
    float* samples = reinterpret_cast<float*>(stream);
    RenderCatchingUp(*out, samples, frames);
    out->room->Process(samples, frames);
    out->limiter->Process(samples, frames);
}

// Plays one message, or a queued reset, under the device's lock (the callback renders under it).
void Play(HMIDIOUT__& out, uint32_t message) {
    if (out.device != 0) SDL_LockAudioDevice(out.device);
    PlayOn(out.synth->synth, message);
    if (out.device != 0) SDL_UnlockAudioDevice(out.device);
}

void ReportSilence(const std::string& why) {
    std::fprintf(stderr, "Plumvane runs without sound: %s\n", why.c_str());
    std::fflush(stderr);
}

// Builds the synthesiser, then plays what was queued meanwhile and lets the calls play directly.
void StartSynthesiser(HMIDIOUT__* out, std::unique_ptr<Synth> synth) {
    // Below the game's thread: where the CPUs are busy, its first frames go first, and the music
    // waits a little longer (what is sent meanwhile is queued). A failure leaves it as it was.
    const auto self = static_cast<id_t>(gettid());
    errno = 0;
    const int niceness = getpriority(PRIO_PROCESS, self);
    if (errno == 0) setpriority(PRIO_PROCESS, self, std::min(niceness + 10, 19));
    std::string why;
    bool loaded = LoadSynth(*synth, out->rate, why);
    std::lock_guard<std::mutex> guard(out->queueLock);
    if (!loaded) {
        out->queued = {};
        out->state.store(SynthState::Failed, std::memory_order_release);
        ReportSilence(why);
        return;
    }
    out->synth = std::move(synth);
    // What was queued is played by the audio callback from now on, each at its spacing.
    if (!out->queued.empty()) {
        out->catchUp.Ready(out->queued.front().sent, NowNs());
        for (Pending& pending : out->queued) pending.due = out->catchUp.Due(pending.sent);
    }
    out->state.store(SynthState::Playing, std::memory_order_release);
    // What the soundfont's parsing freed stays in this thread's malloc arena unless handed back.
    malloc_trim(0);
}

// The ALSA library prints each failed attempt to find a card on stderr; SDL reports the outcome,
// which is the one line worth showing.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// An output with no audio device, its synthesiser built at once.
std::unique_ptr<HMIDIOUT__> StartOffline(int rate, std::string& why) {
    auto out = std::make_unique<HMIDIOUT__>();
    out->offline = true;
    out->rate = rate;
    out->synth = StartSynth(rate, why);
    if (out->synth == nullptr) return nullptr;
    out->room = std::make_unique<Room>(rate);
    out->limiter = std::make_unique<Limiter>(rate);
    out->state.store(SynthState::Playing, std::memory_order_release);
    return out;
}

// Starts the worker that builds the synthesiser, and the device's callback (silent until then).
void StartWorker(HMIDIOUT__& out) {
    out.worker = std::thread(StartSynthesiser, &out, std::move(out.opened));
    SDL_PauseAudioDevice(out.device, 0);
}

// Opens the audio device and the soundfont, or gives the reason why not. midiOutOpen starts the
// worker.
std::unique_ptr<HMIDIOUT__> StartOutput(std::string& why) {
    if (int rate = offlineRate.load(); rate > 0) return StartOffline(rate, why);
    auto out = std::make_unique<HMIDIOUT__>();
    // SDL's audio is started and quit in turn, never at once.
    audioCloser.Wait();
    snd_lib_error_set_handler(QuietAlsa);
    bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    out->audioStarted = started;
    SDL_AudioSpec have{};
    if (started) {
        // SDL converts from float stereo to whatever the device takes; only the rate follows
        // the device. The callback plays silence until the synthesiser is ready.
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
        why = std::string("no audio driver: ") + SDL_GetError();
        return nullptr;
    }
    if (out->device == 0) {
        why = std::string("no audio device: ") + SDL_GetError();
        return nullptr;
    }
    // The soundfont is found and opened here, so that what is held is the file there was at
    // the open; the worker reads it.
    std::unique_ptr<Synth> synth = OpenSoundfont(why);
    if (synth == nullptr) return nullptr;
    out->rate = have.freq;
    out->room = std::make_unique<Room>(have.freq);
    out->limiter = std::make_unique<Limiter>(have.freq);
    out->opened = std::move(synth);
    return out;
}

// Sends a message or a reset: played at once when the synthesiser is ready, queued while it
// starts, dropped once it has failed.
MMRESULT Send(HMIDIOUT handle, uint32_t message) {
    int64_t sent = NowNs();
    std::lock_guard<std::mutex> guard(registryLock);
    HMIDIOUT__* out = FindLive(registry, handle);
    if (out == nullptr) return MMSYSERR_INVALHANDLE;
    SynthState state = out->state.load(std::memory_order_acquire);
    if (state == SynthState::Failed) return MMSYSERR_NODRIVER;
    if (auto* tap = offlineTap.load(); out->offline && tap != nullptr) {
        tap(message == kQueuedReset ? -1 : int64_t{message});
    }
    if (!out->offline) {
        // While it starts, and while what was queued then is being caught up with, the message
        // joins the queue.
        std::lock_guard<std::mutex> queueGuard(out->queueLock);
        state = out->state.load(std::memory_order_acquire);
        if (state == SynthState::Failed) return MMSYSERR_NODRIVER;
        if (state == SynthState::Starting) {
            if (out->queued.size() < kMaxQueued) out->queued.push_back({message, sent, 0});
            return MMSYSERR_NOERROR;
        }
        if (!out->queued.empty() || !out->catchUp.CaughtUp()) {
            if (out->queued.size() < kMaxQueued) {
                out->queued.push_back({message, sent, out->catchUp.Due(sent)});
            }
            return MMSYSERR_NOERROR;
        }
    }
    Play(*out, message);
    return MMSYSERR_NOERROR;
}

HMIDIOUT__* FindOffline(HMIDIOUT handle) {
    HMIDIOUT__* out = FindLive(registry, handle);
    return out != nullptr && out->offline ? out : nullptr;
}

}  // namespace

void WaitForClosedAudio() {
    audioCloser.Wait();
}

void HoldSynthesisersForFirstFrame() {
    std::lock_guard<std::mutex> guard(registryLock);
    waitingForFrame = true;
}

void StartHeldSynthesisers() {
    std::lock_guard<std::mutex> guard(registryLock);
    waitingForFrame = false;
    for (auto& out : registry) {
        if (out->opened != nullptr) StartWorker(*out);
    }
}

void SetOfflineMidiOut(int sampleRate) {
    offlineRate.store(std::max(sampleRate, 0));
}

void TapOfflineMidiOut(void (*tap)(int64_t message)) {
    offlineTap.store(tap);
}

bool RenderMidiOut(HMIDIOUT handle, int frames, float* raw, float* heard, float& lowestGain) {
    std::lock_guard<std::mutex> guard(registryLock);
    HMIDIOUT__* out = FindOffline(handle);
    if (out == nullptr || frames < 0) return false;
    Fluid().fluid_synth_write_float(out->synth->synth, frames, heard, 0, 2, heard, 1, 2);
    if (raw != nullptr) std::copy(heard, heard + 2 * frames, raw);
    out->room->Process(heard, frames);
    out->limiter->Process(heard, frames);
    lowestGain = out->limiter->TakeLowestGain();
    return true;
}

fluid_synth_t* MidiOutSynthesiser(HMIDIOUT handle) {
    std::lock_guard<std::mutex> guard(registryLock);
    HMIDIOUT__* out = FindOffline(handle);
    return out != nullptr ? out->synth->synth : nullptr;
}

MMRESULT WINAPI midiOutOpen(LPHMIDIOUT handle, UINT deviceId, DWORD_PTR callback,
                            DWORD_PTR instance, DWORD flags) {
    (void)callback;
    (void)instance;
    if (handle == nullptr || flags != CALLBACK_NULL) return MMSYSERR_ERROR;
    if (deviceId != MIDI_MAPPER && deviceId != 0) return MMSYSERR_BADDEVICEID;

    std::string why;
    std::unique_ptr<HMIDIOUT__> out = StartOutput(why);
    if (out == nullptr) {
        ReportSilence(why);
        return MMSYSERR_NODRIVER;
    }
    std::lock_guard<std::mutex> guard(registryLock);
    // Now where no window waits for its first frame, else with that frame.
    if (out->opened != nullptr && !waitingForFrame) StartWorker(*out);
    *handle = out.get();
    registry.push_back(std::move(out));
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiOutShortMsg(HMIDIOUT handle, DWORD message) {
    return Send(handle, message & 0xFFFFFF);
}

MMRESULT WINAPI midiOutReset(HMIDIOUT handle) {
    return Send(handle, kQueuedReset);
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
    // The worker is joined and the audio stopped here, outside the registry's lock; the device
    // and the synthesiser are let go on the closer's thread.
    closing.reset();
    return MMSYSERR_NOERROR;
}
