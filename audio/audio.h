// The game's sound: the song's stream played a frame's worth of ticks at a time through the
// system's MIDI output, and single effect notes on channel 0.
#pragma once

#include <cstdint>

#include "audio/midi_file.h"
#include "platform/win32.h"

struct TAudio {
    HMIDIOUT Device;
    TUArray<TMidiStreamEvent> Events;
    int32_t Position;  // next event to play
    int32_t Elapsed;   // ticks received and not yet consumed
    uint8_t Program;   // the program the stream last set on channel 0

    void Open();
    void Close();
    void Load(const TMidiFile& midiFile);
    void Advance(int32_t ticks);
    void PlayNote(uint8_t effectProgram, uint8_t note, uint8_t velocity);
};
