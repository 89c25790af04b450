// The score written as the Standard MIDI File the game embeds, and the notes the game's own loader
// (audio/midi_file.cpp) makes of that file: what a player hears, which the score alone does not
// say, since the loader merges the tracks in an order of its own at equal ticks.
#pragma once

#include <string>
#include <vector>

#include "audio/midi_file.h"
#include "tools/songc/score.h"

// Format 1: a first track of timing and section markers, then one track a part, each opening with
// its name, bank select, pan (where the score sets one) and program. A note whose key is struck
// again on its channel the tick it ends is released a tick early (see midi.cpp). Deterministic.
// Throws ScoreError where the score cannot be written as the game plays it.
std::string MidiFile(const Score& score);

// A note as a merged stream sounds it, in ticks from the stream's start.
struct StreamNote {
    int channel, key, velocity;
    long start, end;

    bool operator==(const StreamNote&) const = default;
};

// The notes of a stream in the order they are struck. As the synthesiser does, a note-on ends a
// note of its key still sounding on its channel, and a note-off (or a note-on of velocity 0) ends
// the key's sounding note; a note-off with nothing to end is ignored. A note whose note-off comes
// at its own tick, after it, sounds for no time at all: start == end.
std::vector<StreamNote> StreamNotes(const TMidiFile& midi);

// StreamNotes of the file's bytes as the game loads them.
std::vector<StreamNote> StreamNotes(const std::string& file);
