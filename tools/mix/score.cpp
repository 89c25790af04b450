#include "tools/mix/score.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <utility>

#include "audio/stream.h"

std::vector<ScoreNote> ScoreNotes(const TMidiFile& midi) {
    std::vector<ScoreNote> notes;
    std::map<std::pair<int, int>, std::deque<size_t>> open;
    uint32_t tick = 0;
    for (const TMidiStreamEvent& event : midi.Events) {
        tick += event.Delta;
        const int kind = event.Message & 0xF0;
        const int channel = event.Message & 0x0F;
        const int key = (event.Message >> 8) & 0x7F;
        const int velocity = (event.Message >> 16) & 0x7F;
        if (kind == 0x90 && velocity > 0) {
            open[{channel, key}].push_back(notes.size());
            notes.push_back({channel, key, tick, tick});
        } else if (kind == 0x80 || kind == 0x90) {
            std::deque<size_t>& waiting = open[{channel, key}];
            if (waiting.empty()) continue;
            notes[waiting.front()].off = tick;
            waiting.pop_front();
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

std::vector<Section> SongSections(const uint8_t* data, uint32_t size, uint32_t& ticksPerBar) {
    std::vector<Section> sections;
    ticksPerBar = 0;
    if (size < 22 || Big(data, 4) != 0x4D546864) return sections;  // "MThd"
    const uint32_t division = Big(data + 12, 2);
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
            const uint32_t length = ReadVarLen(reader);
            std::string text(length, '\0');
            reader.Read(text.data(), length);
            if (type == 0x06) sections.push_back({tick, text});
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
        reader.Skip(uint32_t(dataBytes - (byte & 0x80 ? 0 : 1)));
    }
    return sections;
}

std::string BarAndBeat(uint32_t tick, uint32_t ticksPerBar, uint32_t ticksPerBeat) {
    char text[48];
    const uint32_t inBar = tick % ticksPerBar;
    const double beat = 1 + double(inBar) / ticksPerBeat;
    std::snprintf(text, sizeof text, "bar %u beat %g", tick / ticksPerBar + 1, beat);
    return text;
}

std::string KeyName(int key) {
    static const char* const kNames[] = {"C",  "C#", "D",  "D#", "E",  "F",
                                         "F#", "G",  "G#", "A",  "A#", "B"};
    return kNames[key % 12] + std::to_string(key / 12 - 1);
}
