/*
 * Reads a MIDI song as notes and named sections, and checks a mono rendering of one channel
 * against those notes. Notes come from already decoded events, while the sections and the bar
 * length are parsed straight from the raw file bytes. The check turns each note's ticks into
 * sample frames, then measures the sound there and reports notes that start too quietly or die
 * away too soon. The remaining helpers turn ticks and keys into readable text, and no state is
 * kept between calls.
 */
#include "tools/mix/score.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <utility>

#include "audio/stream.h"
#include "tools/mix/levels.h"

std::vector<ScoreNote> ScoreNotes(const TMidiFile& midi) {
    std::vector<ScoreNote> notes;
    // Holds indices into notes, since pointers would go stale as the vector grows. Each channel
    // and key has a queue, so overlapping strikes of one key are ended oldest first.
    std::map<std::pair<int, int>, std::deque<size_t>> open;
    uint32_t tick = 0;
    for (const TMidiStreamEvent& event : midi.Events) {
        tick += event.Delta;
        const int kind = event.Message & 0xF0;
        const int channel = event.Message & 0x0F;
        const int key = (event.Message >> 8) & 0x7F;
        const int velocity = (event.Message >> 16) & 0x7F;
        // A note-on with velocity 0 falls through to the branch below and ends a note.
        if (kind == 0x90 && velocity > 0) {
            open[{channel, key}].push_back(notes.size());
            notes.push_back({channel, key, tick, tick});
        } else if (kind == 0x80 || kind == 0x90) {
            std::deque<size_t>& waiting = open[{channel, key}];
            if (waiting.empty()) continue;
            notes[waiting.front()].off = tick;
            waiting.pop_front();
            // The next strike of this key began on this very tick but stands before the note-off
            // in the stream, so it is marked.
            if (!waiting.empty() && notes[waiting.front()].on == tick)
                notes[waiting.front()].cutByStream = true;
        }
    }
    // A note never ended sounds to the end of the song.
    for (auto& [note, waiting] : open) {
        for (size_t index : waiting) notes[index].off = tick;
    }
    return notes;
}

namespace {

uint32_t Big(const uint8_t* bytes, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
    return value;
}

}  // namespace

// Gives the markers of the first track with their ticks. If the header is not recognised,
// ticksPerBar stays 0 and must not reach BarAndBeat, which divides by it.
std::vector<Section> SongSections(const uint8_t* data, uint32_t size, uint32_t& ticksPerBar) {
    std::vector<Section> sections;
    ticksPerBar = 0;
    if (size < 22 || Big(data, 4) != 0x4D546864) return sections;  // "MThd"
    const uint32_t division = Big(data + 12, 2);
    // Four quarter notes to the bar, unless a time signature replaces it below.
    ticksPerBar = 4 * division;
    uint32_t at = 8 + Big(data + 4, 4);
    if (at + 8 > size || Big(data + at, 4) != 0x4D54726B) return sections;  // "MTrk"
    const uint32_t end = std::min(size, at + 8 + Big(data + at + 4, 4));
    TStreamHelper reader(data + at + 8, end - at - 8);
    uint32_t tick = 0;
    uint8_t status = 0;
    bool metered = false;
    while (!reader.Exhausted && reader.Position < reader.Size) {
        tick += ReadVarLen(reader);
        uint8_t byte = reader.ReadByte();
        if (byte == 0xFF) {
            const uint8_t type = reader.ReadByte();
            const uint32_t length = std::min(ReadVarLen(reader), reader.Size - reader.Position);
            std::string text(length, '\0');
            reader.Read(text.data(), length);
            if (type == 0x06) sections.push_back({tick, text});
            // Only the first time signature counts: 6/8 at 96 ticks a quarter gives 6 * 96 * 4 >>
            // 3 = 288 ticks.
            if (type == 0x58 && length >= 2 && !metered) {
                // Numerator, and the denominator as a power of two.
                ticksPerBar = uint32_t(uint8_t(text[0])) * division * 4 >> uint8_t(text[1]);
                metered = true;
            }
            if (type == 0x2F) break;
            continue;
        }
        if (byte == 0xF0 || byte == 0xF7) {
            reader.Skip(ReadVarLen(reader));
            continue;
        }
        // A data byte where a status was expected: running status, and it was the first of them.
        if (byte & 0x80) status = byte;
        const int kind = status & 0xF0;
        const int dataBytes = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
        // Under running status one data byte is already consumed, so a note-on skips one more and
        // a program change none.
        reader.Skip(uint32_t(dataBytes - (byte & 0x80 ? 0 : 1)));
    }
    return sections;
}

// Bars and beats count from 1: tick 480 with 384 ticks a bar and 96 a beat is "bar 2 beat 2".
std::string BarAndBeat(uint32_t tick, uint32_t ticksPerBar, uint32_t ticksPerBeat) {
    char text[48];
    const uint32_t inBar = tick % ticksPerBar;
    const double beat = 1 + double(inBar) / ticksPerBeat;
    std::snprintf(text, sizeof text, "bar %u beat %g", tick / ticksPerBar + 1, beat);
    return text;
}

// Key 60 is "C4" and key 0 is "C-1".
std::string KeyName(int key) {
    static const char* const kNames[] = {"C",  "C#", "D",  "D#", "E",  "F",
                                         "F#", "G",  "G#", "A",  "A#", "B"};
    return kNames[key % 12] + std::to_string(key / 12 - 1);
}

size_t FrameAt(uint32_t tick, int ticksPerStep, int stepFrames) {
    // Rounds up, then steps back one: with 4 ticks a step, ticks 1 to 4 fall in step 0 and tick 5
    // in step 1. Tick 0 is handled apart because the unsigned subtraction would wrap.
    const uint32_t step = tick == 0 ? 0 : (tick + uint32_t(ticksPerStep) - 1) / ticksPerStep - 1;
    return size_t(step) * size_t(stepFrames);
}

std::vector<Miss> Misses(const std::vector<ScoreNote>& score, int channel,
                         const std::vector<float>& mono, const Pace& pace, uint32_t loopTicks) {
    const int kRate = pace.rate;
    auto frameAt = [&](uint32_t tick) { return FrameAt(tick, pace.ticksPerStep, pace.stepFrames); };
    constexpr size_t kWindow = 1024;  // 23 ms
    const size_t kDrumWindow = size_t(kRate / 25);
    std::vector<ScoreNote> notes;
    for (const ScoreNote& note : score) {
        if (note.channel == channel && note.on < loopTicks) notes.push_back(note);
    }
    std::vector<double> starts;
    for (const ScoreNote& note : notes) {
        const size_t on = frameAt(note.on), off = frameAt(note.off);
        if (channel == 9) {
            // Starts 5 ms after the hit, clamped so that the window stays inside the rendering.
            const size_t from = std::min(on + kRate / 200, mono.size());
            starts.push_back(
                Db(Rms(mono.data() + from, std::min(kDrumWindow, mono.size() - from))));
        } else {
            // Measures 100 ms in, or a quarter of the way through a note shorter than 400 ms.
            const size_t into = std::min<size_t>(kRate / 10, (off - on) / 4);
            starts.push_back(KeyLevel(mono, on + into, kWindow, note.key, kRate));
        }
    }
    std::vector<double> sorted = starts;
    std::sort(sorted.begin(), sorted.end());
    // The median, so a few silent notes don't shift the reference. Starts of -20, -22 and -70 dB
    // give -22, and the last is reported as 48 dB under.
    const double usual = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    std::vector<Miss> misses;
    for (size_t i = 0; i < notes.size(); ++i) {
        const ScoreNote& note = notes[i];
        char why[96];
        if (starts[i] < usual - 40) {
            std::snprintf(why, sizeof why, "silent at its start (%.0f dB under the part's usual)",
                          usual - starts[i]);
            misses.push_back({note, why});
            continue;
        }
        const size_t on = frameAt(note.on), off = frameAt(note.off);
        // Drum hits and notes shorter than a second get no check of their tail.
        if (channel == 9 || off - on < size_t(kRate)) continue;
        // Centres the window three quarters of the way through the note.
        const size_t late = on + (off - on) * 3 / 4 - kWindow / 2;
        const double level = KeyLevel(mono, late, kWindow, note.key, kRate);
        if (level < starts[i] - 60) {
            std::snprintf(why, sizeof why, "gone: %.0f dB under its start %.1f s before its end",
                          starts[i] - level, double(off - late) / kRate);
            misses.push_back({note, why});
        }
    }
    return misses;
}
