#include "platform/linux/synth.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/linux/fluidsynth.h"

namespace {

// Plumvane's own soundfont, looked for relative to the executable: installed, it is in
// <prefix>/share/plumvane beside <prefix>/bin or <prefix>/games; in the build folder (and any
// folder that holds the game with its share/ beside it) in share/plumvane next to the game.
constexpr const char* kOwnSoundfont = "plumvane.sf2";
constexpr const char* kOwnSoundfontDirs[] = {"/../share/plumvane/", "/share/plumvane/"};

constexpr const char* kSoundfontPaths[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/soundfonts/default.sf2",
};

// The song is written quiet so the effect notes stand out; this brings the whole back up. The
// limiter takes care of the rare moments when much falls due at once.
constexpr double kGain = 2.0;

// Voices: with the game's own soundfont the song and the effects sound about 50 at once (the
// fastest pace with a flap every half second: the notes ring as long as the source's), and each
// voice costs FluidSynth about 11 KB whether it sounds or not. Beyond that (a stall, or a
// soundfont that layers voices: TimGM6mb would sound 87) the quietest tails give way to new notes.
constexpr int kPolyphony = 64;
// FluidSynth's own reverb and chorus stay off: the room (Room below) is ours, so that the page,
// whose synthesiser has other effects, sounds the same.
constexpr int kReverb = 0;
constexpr int kChorus = 0;

// ---- FluidSynth's messages ---------------------------------------------------------------------

// FluidSynth writes warnings and notes to stderr by default; only its errors are worth showing,
// and while a soundfont is loaded they are kept for the one line that says why it failed.
std::mutex logLock;
bool keepingErrors = false;
std::string keptError;

void FluidLog(int level, const char* message, void*) {
    if (level != FLUID_PANIC && level != FLUID_ERR) return;
    std::lock_guard<std::mutex> guard(logLock);
    if (!keepingErrors) {
        std::fprintf(stderr, "fluidsynth: %s\n", message);
    } else if (keptError.empty()) {
        keptError = message;
    }
}

void RouteFluidLog() {
    static std::once_flag routed;
    std::call_once(routed, [] {
        Fluid().fluid_set_log_function(FLUID_PANIC, FluidLog, nullptr);
        Fluid().fluid_set_log_function(FLUID_ERR, FluidLog, nullptr);
        Fluid().fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        Fluid().fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        Fluid().fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    });
}

void KeepErrors(bool keep) {
    std::lock_guard<std::mutex> guard(logLock);
    keepingErrors = keep;
    keptError.clear();
}

std::string KeptError() {
    std::lock_guard<std::mutex> guard(logLock);
    return keptError;
}

// ---- The held soundfont files ------------------------------------------------------------------

// FluidSynth opens a soundfont by name, and opens it again whenever a preset's samples are
// loaded. Its file callbacks get only that name, so the held descriptors are found by it here.
std::mutex heldLock;
std::map<std::string, int> heldFiles;

std::atomic<long> soundfontReads{0};

// FluidSynth reads a soundfont's headers a few bytes at a time (about 90,000 reads for
// TimGM6mb), so reads go through a buffer: one pread per block rather than per field.
struct HeldReader {
    static constexpr off_t kBlock = 64 * 1024;
    int fd;
    off_t size;
    off_t position = 0;
    std::vector<char> block = std::vector<char>(kBlock);
    off_t blockStart = 0;  // the file offset of block[0]
    off_t blockLength = 0;
};

void* OpenHeld(const char* name) {
    int fd;
    {
        std::lock_guard<std::mutex> guard(heldLock);
        auto found = heldFiles.find(name);
        if (found == heldFiles.end()) return nullptr;
        fd = found->second;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) return nullptr;
    return new HeldReader{fd, info.st_size};
}

// Reads count bytes at the offset straight from the file; false on an error or end of file.
bool ReadAt(int fd, char* bytes, off_t count, off_t offset) {
    off_t done = 0;
    soundfontReads.fetch_add(1, std::memory_order_relaxed);
    while (done < count) {
        ssize_t got = pread(fd, bytes + done, size_t(count - done), offset + done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += got;
    }
    return true;
}

int ReadHeld(void* buffer, fluid_long_long_t count, void* handle) {
    auto* reader = static_cast<HeldReader*>(handle);
    if (count < 0 || reader->position + count > reader->size) return FLUID_FAILED;
    auto* bytes = static_cast<char*>(buffer);
    const off_t at = reader->position;
    if (count >= HeldReader::kBlock) {
        if (!ReadAt(reader->fd, bytes, count, at)) return FLUID_FAILED;
    } else {
        if (at < reader->blockStart || at + count > reader->blockStart + reader->blockLength) {
            const off_t length = std::min<off_t>(HeldReader::kBlock, reader->size - at);
            reader->blockLength = 0;
            if (!ReadAt(reader->fd, reader->block.data(), length, at)) return FLUID_FAILED;
            reader->blockStart = at;
            reader->blockLength = length;
        }
        std::memcpy(bytes, reader->block.data() + (at - reader->blockStart), size_t(count));
    }
    reader->position += count;
    return FLUID_OK;
}

int SeekHeld(void* handle, fluid_long_long_t offset, int origin) {
    auto* reader = static_cast<HeldReader*>(handle);
    fluid_long_long_t base = origin == SEEK_SET   ? 0
                             : origin == SEEK_CUR ? reader->position
                                                  : reader->size;
    fluid_long_long_t to = base + offset;
    if (to < 0 || to > reader->size) return FLUID_FAILED;
    reader->position = to;
    return FLUID_OK;
}

fluid_long_long_t TellHeld(void* handle) {
    return static_cast<HeldReader*>(handle)->position;
}

int CloseHeld(void* handle) {
    delete static_cast<HeldReader*>(handle);
    return FLUID_OK;
}

// Lets go of the soundfont's file: FluidSynth can no longer open it by its key.
void ReleaseFile(Synth& synth) {
    if (synth.soundfontFd < 0) return;
    {
        std::lock_guard<std::mutex> guard(heldLock);
        heldFiles.erase(synth.soundfontKey);
    }
    close(synth.soundfontFd);
    synth.soundfontFd = -1;
}

}  // namespace

Synth::~Synth() {
    if (synth != nullptr) Fluid().delete_fluid_synth(synth);
    if (settings != nullptr) Fluid().delete_fluid_settings(settings);
    ReleaseFile(*this);
}

long SoundfontReads() {
    return soundfontReads.load(std::memory_order_relaxed);
}

namespace {

// Where the game's own soundfont would be, found from the executable.
std::vector<std::string> OwnSoundfonts() {
    std::vector<std::string> own;
    char exe[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe);
    if (length > 0 && length < ssize_t(sizeof exe)) {
        std::string dir(exe, size_t(length));
        dir.erase(dir.rfind('/'));
        for (const char* ownDir : kOwnSoundfontDirs) own.push_back(dir + ownDir + kOwnSoundfont);
    }
    return own;
}

// Loads FluidSynth and makes the synthesiser's settings, once for a synthesiser.
bool MakeSettings(Synth& out, std::string& why) {
    if (out.settings != nullptr) return true;
    if (!LoadFluidSynth(why)) return false;
    RouteFluidLog();
    out.settings = Fluid().new_fluid_settings();
    if (out.settings == nullptr) why = "the synthesiser's settings could not be made";
    return out.settings != nullptr;
}

}  // namespace

std::unique_ptr<Synth> OpenSoundfont(std::string& why) {
    auto out = std::make_unique<Synth>();
    // The first candidate that opens is the one played; it stays open until the load.
    std::vector<std::string> tried;
    auto opens = [&](const std::string& candidate) {
        if (std::find(tried.begin(), tried.end(), candidate) != tried.end()) return false;
        tried.push_back(candidate);
        out->soundfontFd = open(candidate.c_str(), O_RDONLY | O_CLOEXEC);
        if (out->soundfontFd < 0) return false;
        out->soundfontPath = candidate;
        return true;
    };
    const char* named = std::getenv(kSoundfontVariable);
    if (named != nullptr && named[0] != '\0') {
        if (!opens(named)) {
            why = std::string("the soundfont ") + named + " named by " + kSoundfontVariable +
                  " cannot be read (" + std::strerror(errno) + ")";
            return nullptr;
        }
    } else {
        bool opened = false;
        for (const std::string& own : OwnSoundfonts()) {
            if ((opened = opens(own))) break;
        }
        // Only FluidSynth's configured default needs FluidSynth, so only without the game's own
        // soundfont is it loaded here rather than on the synthesiser's worker.
        if (!opened) {
            if (!MakeSettings(*out, why)) return nullptr;
            char* configured = nullptr;
            if (Fluid().fluid_settings_dupstr(out->settings, "synth.default-soundfont",
                                              &configured) == FLUID_OK &&
                configured != nullptr) {
                opened = opens(configured);
                Fluid().fluid_free(configured);
            }
        }
        for (const char* path : kSoundfontPaths) {
            if (!opened) opened = opens(path);
        }
        if (!opened) {
            why = "no General MIDI soundfont found (the game's own " + std::string(kOwnSoundfont) +
                  " is missing: reinstall the game, or name a soundfont in " + kSoundfontVariable +
                  ")";
            return nullptr;
        }
    }
    out->soundfontKey =
        "held soundfont " + std::to_string(out->soundfontFd) + ": " + out->soundfontPath;
    {
        std::lock_guard<std::mutex> guard(heldLock);
        heldFiles[out->soundfontKey] = out->soundfontFd;
    }
    return out;
}

bool LoadSynth(Synth& out, double sampleRate, std::string& why) {
    if (!MakeSettings(out, why)) return false;
    Fluid().fluid_settings_setnum(out.settings, "synth.sample-rate", sampleRate);
    Fluid().fluid_settings_setnum(out.settings, "synth.gain", kGain);
    // Every sample is read now, on this thread, and held in memory. Loaded as presets are
    // selected instead, the file would be read again on each program change (under the audio
    // lock, many times a second on channel 0), and a file changed meanwhile would leave voices
    // without their samples. A large soundfont a player names costs its samples in memory.
    Fluid().fluid_settings_setint(out.settings, "synth.dynamic-sample-loading", 0);
    Fluid().fluid_settings_setint(out.settings, "synth.polyphony", kPolyphony);
    Fluid().fluid_settings_setint(out.settings, "synth.reverb.active", kReverb);
    Fluid().fluid_settings_setint(out.settings, "synth.chorus.active", kChorus);
    out.synth = Fluid().new_fluid_synth(out.settings);
    if (out.synth == nullptr) {
        why = "the synthesiser could not be started";
        return false;
    }
    // Tried before the loaders FluidSynth has of its own, which would open the file by name.
    fluid_sfloader_t* loader = Fluid().new_fluid_defsfloader(out.settings);
    if (loader == nullptr) {
        why = "the synthesiser's soundfont loader could not be made";
        return false;
    }
    Fluid().fluid_sfloader_set_callbacks(loader, OpenHeld, ReadHeld, SeekHeld, TellHeld, CloseHeld);
    Fluid().fluid_synth_add_sfloader(out.synth, loader);

    KeepErrors(true);
    int loaded = Fluid().fluid_synth_sfload(out.synth, out.soundfontKey.c_str(), 1);
    std::string error = KeptError();
    KeepErrors(false);
    ReleaseFile(out);
    if (loaded == FLUID_FAILED) {
        why = out.soundfontPath + " is not a soundfont that can be played";
        if (!error.empty()) why += " (" + error + ")";
        return false;
    }
    return true;
}

std::unique_ptr<Synth> StartSynth(double sampleRate, std::string& why) {
    std::unique_ptr<Synth> out = OpenSoundfont(why);
    if (out == nullptr || !LoadSynth(*out, sampleRate, why)) return nullptr;
    return out;
}

void PlayShortMessage(fluid_synth_t* synth, uint32_t message) {
    int status = message & 0xFF;
    int channel = status & 0x0F;
    int data1 = (message >> 8) & 0x7F;
    int data2 = (message >> 16) & 0x7F;
    switch (status & 0xF0) {
        case 0x80:
            Fluid().fluid_synth_noteoff(synth, channel, data1);
            break;
        case 0x90:
            if (data2 == 0) {
                Fluid().fluid_synth_noteoff(synth, channel, data1);
            } else {
                Fluid().fluid_synth_noteon(synth, channel, data1, data2);
            }
            break;
        case 0xA0:
            Fluid().fluid_synth_key_pressure(synth, channel, data1, data2);
            break;
        case 0xB0:
            Fluid().fluid_synth_cc(synth, channel, data1, data2);
            break;
        case 0xC0:
            Fluid().fluid_synth_program_change(synth, channel, data1);
            break;
        case 0xD0:
            Fluid().fluid_synth_channel_pressure(synth, channel, data1);
            break;
        case 0xE0:
            Fluid().fluid_synth_pitch_bend(synth, channel, data1 | data2 << 7);
            break;
        default:
            break;  // running status or a system message: not sent
    }
}

Limiter::Limiter(double sampleRate) : release_(float(1 - std::exp(-1 / (0.05 * sampleRate)))) {
    std::fill(std::begin(wanted_), std::end(wanted_), 1.0f);
    std::fill(std::begin(held_), std::end(held_), 0.0f);
}

void Limiter::Process(float* stereo, int frames) {
    constexpr int kSlots = kLookahead + 1;
    for (int f = 0; f < frames; ++f) {
        float* frame = stereo + 2 * f;
        float peak = std::max(std::fabs(frame[0]), std::fabs(frame[1]));
        wanted_[head_] = peak > kLimit ? kLimit / peak : 1.0f;
        held_[2 * head_] = frame[0];
        held_[2 * head_ + 1] = frame[1];

        // The gain moves towards each coming frame's need in a straight line that reaches it by
        // the time that frame goes out: no step in the gain, and no frame above the limit.
        float next = gain_ + (1 - gain_) * release_;
        for (int k = 0; k < kSlots; ++k) {
            float need = wanted_[(head_ + 1 + k) % kSlots];
            next = std::min(next, gain_ + (need - gain_) / float(k + 1));
        }
        gain_ = next;
        lowest_ = std::min(lowest_, gain_);

        int oldest = (head_ + 1) % kSlots;
        frame[0] = held_[2 * oldest] * gain_;
        frame[1] = held_[2 * oldest + 1] * gain_;
        head_ = oldest;
    }
}

float Limiter::TakeLowestGain() {
    float lowest = lowest_;
    lowest_ = 1;
    return lowest;
}

namespace {

// The room's constants, for 44.1 kHz (the lengths scale with the rate). platform/web/room.js
// holds the same numbers: change them together.
constexpr int kCombLengths[Room::kCombs] = {1116, 1188, 1277, 1356};
constexpr int kPassLengths[2][Room::kPasses] = {{556, 441}, {579, 464}};
constexpr float kRoomInput = 0.5f;  // the mono sum's share of each side
constexpr float kFeedback = 0.72f;  // a small room: about 0.6 s to fall 60 dB
constexpr float kDamp = 0.4f;       // how much each reflection loses of its highs
constexpr float kPass = 0.5f;
constexpr float kWet = 0.028f;
// Added and taken away again, so that a dying comb's state becomes 0 instead of denormal floats,
// which are slow on x86.
constexpr float kTiny = 1e-18f;

int Scaled(int length, double sampleRate) {
    return std::max(1, int(std::lround(length * sampleRate / 44100)));
}

}  // namespace

Room::Room(double sampleRate) {
    for (int c = 0; c < kCombs; ++c)
        combs_[c].buffer.assign(size_t(Scaled(kCombLengths[c], sampleRate)), 0.0f);
    for (int side = 0; side < 2; ++side) {
        for (int p = 0; p < kPasses; ++p)
            passes_[side][p].buffer.assign(size_t(Scaled(kPassLengths[side][p], sampleRate)), 0.0f);
    }
}

void Room::Process(float* stereo, int frames) {
    for (int f = 0; f < frames; ++f) {
        float* frame = stereo + 2 * f;
        const float in = (frame[0] + frame[1]) * kRoomInput;
        float sum = 0;
        for (int c = 0; c < kCombs; ++c) {
            Line& line = combs_[c];
            const float out = line.buffer[size_t(line.at)];
            stored_[c] = ((out * (1 - kDamp) + stored_[c] * kDamp) + kTiny) - kTiny;
            line.buffer[size_t(line.at)] = in + stored_[c] * kFeedback;
            if (++line.at == int(line.buffer.size())) line.at = 0;
            sum += out;
        }
        for (int side = 0; side < 2; ++side) {
            float x = sum;
            for (Line& line : passes_[side]) {
                const float held = line.buffer[size_t(line.at)];
                line.buffer[size_t(line.at)] = x + held * kPass;
                if (++line.at == int(line.buffer.size())) line.at = 0;
                x = held - x;
            }
            frame[side] += x * kWet;
        }
    }
}
