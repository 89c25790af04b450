/*
 * Runs a recording through the room alone, or times the stages that turn the playing song into
 * sound. RoomOnly works from file to memory to file in one pass. TimeCallback advances the song
 * through a TAudio, then pulls blocks straight from that device's synthesiser and passes one
 * buffer through the room and the limiter in place, so each stage works on the output of the one
 * before.
 */
#include "tools/mix/callback.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "audio/audio.h"
#include "audio/midi_file.h"
#include "audio/song_data.h"
#include "platform/linux/midi_out.h"
#include "platform/linux/synth.h"

int RoomOnly(const char* inPath, const char* outPath, int rate) {
    std::ifstream in(inPath, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    // Whole stereo frames only: 20 bytes hold two frames of 8, giving 4 floats, and the last 4
    // bytes are dropped.
    std::vector<float> stereo(bytes.size() / (2 * sizeof(float)) * 2);
    std::memcpy(stereo.data(), bytes.data(), stereo.size() * sizeof(float));
    Room room(rate);
    room.Process(stereo.data(), int(stereo.size() / 2));
    std::ofstream out(outPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(stereo.data()),
              std::streamsize(stereo.size() * sizeof(float)));
    if (!in || !out) {
        std::fprintf(stderr, "mix: could not read %s or write %s\n", inPath, outPath);
        return 1;
    }
    return 0;
}

int TimeCallback(int rate) {
    TAudio audio{};
    audio.Open();
    fluid_synth_t* synth = MidiOutSynthesiser(audio.Device);
    if (synth == nullptr) {
        std::fprintf(stderr, "mix: the layer's offline output did not open (see above)\n");
        return 1;
    }
    TMidiFile midi = LoadMidiFile(SongData, SongSize);
    double songTicks = 0;
    for (const TMidiStreamEvent& event : midi.Events) songTicks += event.Delta;
    audio.Load(midi);
    constexpr int kBlock = 256;
    constexpr int kTicksPerSecond = 200;
    Room room(rate);
    Limiter limiter(rate);
    std::vector<float> block(2 * kBlock);
    double ticks = 0, synthNs = 0, roomNs = 0, limiterNs = 0;
    // One loop of the song plus a second: 2,000 ticks at 44,100 Hz make 11 s, or 1,894 whole
    // blocks.
    const int blocks = int((songTicks / kTicksPerSecond + 1) * rate / kBlock);
    using Clock = std::chrono::steady_clock;
    auto ns = [](Clock::duration d) {
        return double(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
    };
    for (int b = 0; b < blocks; ++b) {
        // A block is rarely a whole number of ticks, so the fraction is carried over. At 44,100 Hz
        // it is about 1.161: six blocks send 1 tick each and the seventh sends 2, which keeps the
        // pace from drifting.
        ticks += double(kTicksPerSecond) * kBlock / rate;
        const int whole = int(ticks);
        ticks -= whole;
        audio.Advance(whole);
        if (b % int(rate / kBlock / 2) == 0) audio.PlayNote(120, uint8_t(60 + b % 21), 100);
        // The clock starts after the song and the flap have been sent, so their cost is not
        // counted as the synthesiser's.
        const Clock::time_point start = Clock::now();
        fluid_synth_write_float(synth, kBlock, block.data(), 0, 2, block.data(), 1, 2);
        const Clock::time_point synthesised = Clock::now();
        room.Process(block.data(), kBlock);
        const Clock::time_point roomed = Clock::now();
        limiter.Process(block.data(), kBlock);
        const Clock::time_point limited = Clock::now();
        synthNs += ns(synthesised - start);
        roomNs += ns(roomed - synthesised);
        limiterNs += ns(limited - roomed);
    }
    audio.Close();
    const double without = (synthNs + limiterNs) / blocks, with = without + roomNs / blocks;
    std::printf(
        "the audio callback's work over %d blocks of %d frames (a loop at %d ticks/s, a flap every "
        "half second): synthesiser %.1f us, room %.1f us, limiter %.1f us a block; without the "
        "room %.1f us, with it %.1f us (%+.1f%%)\n",
        blocks, kBlock, kTicksPerSecond, synthNs / blocks / 1000, roomNs / blocks / 1000,
        limiterNs / blocks / 1000, without / 1000, with / 1000, 100 * (with / without - 1));
    return 0;
}
