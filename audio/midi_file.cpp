#include "audio/midi_file.h"

#include <cstddef>
#include <utility>

namespace {

uint16_t BigEndian16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

uint32_t BigEndian32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 |
           uint32_t{bytes[3]};
}

// Program change and channel pressure carry one data byte, every other channel message two.
bool HasOneDataByte(uint8_t status) {
    uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0;
}

void SortRange(TTrack& events, int32_t l, int32_t r) {
    while (l < r) {
        int32_t i = l;
        int32_t j = r;
        // l + (r - l) / 2 is (l + r) div 2 without the overflow.
        TTrackEvent pivot = events[l + (r - l) / 2];
        do {
            while (pivot.Tick > events[i].Tick) ++i;
            while (events[j].Tick > pivot.Tick) --j;
            if (i <= j) {
                std::swap(events[i], events[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (l < j) SortRange(events, l, j);
        l = i;
    }
}

}  // namespace

uint32_t ReadVarLen(TStreamHelper& reader) {
    uint32_t value = 0;
    // Four bytes at most, whatever the fourth's bit 7 says, so the value always fits in 32 bits.
    for (int count = 0; count < 4; ++count) {
        uint8_t byte = reader.ReadByte();
        value = value << 7 | (byte & 0x7F);
        if ((byte & 0x80) == 0) break;
    }
    return value;
}

TTrack ReadTrack(TStreamHelper& reader) {
    uint8_t header[8];
    reader.Read(header, sizeof header);
    if (reader.Exhausted) return {};
    uint32_t length = BigEndian32(header + 4);

    // The events are read through a reader of their own that ends where the chunk header says
    // (or at the end of the block): an event cut off there is dropped, and the outer reader
    // goes on at the stated end however the events ran.
    uint32_t available = reader.Size - reader.Position;
    TStreamHelper body(reader.Data + reader.Position, length < available ? length : available);
    reader.Skip(length);

    TTrack track;
    uint32_t tick = 0;
    uint8_t runningStatus = 0;
    uint8_t program = 0;
    while (body.Position < body.Size) {
        tick += ReadVarLen(body);
        uint8_t byte = body.ReadByte();
        if (byte == 0xFF) {
            body.ReadByte();  // the meta type
            body.Skip(ReadVarLen(body));
            continue;
        }
        if (byte == 0xF0 || byte == 0xF7) {
            body.Skip(ReadVarLen(body));
            continue;
        }
        if (byte >= 0xF0) continue;  // another system status: this byte alone
        uint8_t status;
        uint8_t data1;
        if (byte >= 0x80) {
            status = byte;
            data1 = body.ReadByte();
        } else if (runningStatus != 0) {
            status = runningStatus;
            data1 = byte;
        } else {
            continue;  // a data byte with no status to run on
        }
        uint8_t data2 = HasOneDataByte(status) ? 0 : body.ReadByte();
        if (body.Exhausted) break;

        runningStatus = status;
        if ((status & 0xF0) == 0xC0) {
            program = data1 & 0x7F;
        } else {
            uint32_t message = status | uint32_t{data1} << 8 | uint32_t{data2} << 16;
            Append(track, TTrackEvent{tick, message, program});
        }
    }
    return track;
}

void SortTrackEvents(TTrack& events, int32_t high) {
    SortRange(events, 0, high);
}

TMidiFile LoadMidiFile(const uint8_t* data, uint32_t size) {
    TMidiFile result{};
    TUArray<TTrack> tracks;
    {
        TStreamHelper reader(data, size);
        uint8_t header[14];
        reader.Read(header, sizeof header);
        uint16_t trackCount = BigEndian16(header + 10);
        result.Division = BigEndian16(header + 12);
        for (uint32_t index = 0; index < trackCount && !reader.Exhausted; ++index) {
            TTrack track = ReadTrack(reader);
            if (!track.empty()) Append(tracks, track);
        }
    }

    size_t total = 0;
    for (const TTrack& track : tracks) total += track.size();
    TTrack merged;
    merged.reserve(total);
    for (const TTrack& track : tracks) merged.insert(merged.end(), track.begin(), track.end());
    SortTrackEvents(merged, static_cast<int32_t>(total) - 1);

    uint8_t previousProgram = 0;
    uint32_t lastTick = 0;
    for (const TTrackEvent& event : merged) {
        uint32_t delta = event.Tick - lastTick;
        lastTick = event.Tick;
        if (event.Program != previousProgram) {
            previousProgram = event.Program;
            Append(result.Events, TMidiStreamEvent{delta, 0, 0xC0u + event.Program * 256u});
            delta = 0;
        }
        Append(result.Events, TMidiStreamEvent{delta, 0, event.Message});
    }
    return result;
}
