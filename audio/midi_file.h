// Standard MIDI File loading: every track's channel events merged into one delta-timed stream of
// packed short messages, with channel-0 program changes where the track program changes.
#pragma once

#include <cstdint>

#include "audio/stream.h"

// Packed short message: status in bits 0-7, first data byte in 8-15, second in 16-23.

struct TTrackEvent {
    uint32_t Tick;  // from the start of the track
    uint32_t Message;
    uint8_t Program;  // program in force on the event's track when it was read
};

typedef TUArray<TTrackEvent> TTrack;

struct TMidiStreamEvent {
    uint32_t Delta;     // ticks since the previous stream event
    uint32_t Reserved;  // always 0
    uint32_t Message;
};

struct TMidiFile {
    uint16_t Division;
    TUArray<TMidiStreamEvent> Events;
};

TMidiFile LoadMidiFile(const uint8_t* data, uint32_t size);
TTrack ReadTrack(TStreamHelper& reader);
uint32_t ReadVarLen(TStreamHelper& reader);
// In-place quicksort by Tick; not stable, and playback depends on the order it leaves.
void SortTrackEvents(TTrack& events, int32_t high);
