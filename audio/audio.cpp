#include "audio/audio.h"

#include <cstdint>
#include <limits>

namespace {

bool IsProgramChange(uint32_t message) {
    return (message & 0xF0) == 0xC0;
}

uint8_t ProgramOf(uint32_t message) {
    return (message >> 8) & 0x7F;
}

}  // namespace

void TAudio::Open() {
    midiOutOpen(&Device, MIDI_MAPPER, 0, 0, CALLBACK_NULL);
    midiOutReset(Device);
    Program = 0;
}

void TAudio::Close() {
    if (Device != 0) midiOutClose(Device);
}

void TAudio::Load(const TMidiFile& midiFile) {
    Position = 0;
    Elapsed = 0;
    Events = midiFile.Events;
}

void TAudio::Advance(int32_t ticks) {
    if (Events.empty()) return;
    // Held at the ends of its range rather than wrapped: only a stream whose next delta never
    // falls due could pile ticks up that far.
    int64_t total = int64_t{Elapsed} + ticks;
    if (total > std::numeric_limits<int32_t>::max()) total = std::numeric_limits<int32_t>::max();
    if (total < std::numeric_limits<int32_t>::min()) total = std::numeric_limits<int32_t>::min();
    Elapsed = static_cast<int32_t>(total);

    // Past the last event the song starts again; this call's ticks go with the rest.
    if (Position < 0 || static_cast<size_t>(Position) >= Events.size()) {
        Position = 0;
        Elapsed = 0;
    }
    while (static_cast<size_t>(Position) < Events.size() &&
           int64_t{Events[Position].Delta} <= Elapsed) {
        const TMidiStreamEvent& event = Events[Position];
        Elapsed -= static_cast<int32_t>(event.Delta);
        midiOutShortMsg(Device, event.Message);
        if (IsProgramChange(event.Message)) Program = ProgramOf(event.Message);
        ++Position;
    }
}

void TAudio::PlayNote(uint8_t effectProgram, uint8_t note, uint8_t velocity) {
    bool swap = effectProgram != Program;
    if (swap) midiOutShortMsg(Device, 0xC0u + effectProgram * 256u);
    midiOutShortMsg(Device, 0x90u + note * 256u + velocity * 65536u);
    if (swap) midiOutShortMsg(Device, 0xC0u + Program * 256u);
}
