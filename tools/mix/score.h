// The score the mix checks its renders against: the notes of the game's own stream (what
// LoadMidiFile makes of the song), each with its written length, and the song's section markers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/midi_file.h"

struct ScoreNote {
    int channel;
    int key;
    uint32_t on, off;  // ticks from the start of the song
    // The stream sends this note's note-on before the note-off that ends the note before it at
    // the same tick: the synthesiser ends both there, and this one is not heard.
    bool cutByStream = false;
};

// Each note-on paired with the note-off (or velocity-0 note-on) of its channel and key that the
// score wrote for it: the earliest one still open. Where the stream sends a note-on before the
// note-off of the same key at one tick, that note-off still ends the earlier note, so the later
// one keeps its written length even though the synthesiser cuts it.
std::vector<ScoreNote> ScoreNotes(const TMidiFile& midi);

struct Section {
    uint32_t tick;
    std::string name;
};

// The Marker meta events (FF 06) of the first track, in order; none where the song has none.
// Also the bar's length in ticks, from the first time signature (4/4 without one).
std::vector<Section> SongSections(const uint8_t* data, uint32_t size, uint32_t& ticksPerBar);

// "bar 20 beat 1" or "bar 25 beat 3.5", counted from 1.
std::string BarAndBeat(uint32_t tick, uint32_t ticksPerBar, uint32_t ticksPerBeat);

// "A5", "F#3": middle C is C4.
std::string KeyName(int key);

// The first frame of the step in which the game sends what falls due at `tick`, at a pace of
// `ticksPerStep` ticks a step of `stepFrames` (TAudio.Advance adds the step's ticks, then plays).
size_t FrameAt(uint32_t tick, int ticksPerStep, int stepFrames);

struct Pace {
    int rate, stepFrames, ticksPerStep;
};

struct Miss {
    ScoreNote note;
    std::string why;
};

// The notes of one part (`channel`, its first `loopTicks`) that its render (mono, played at
// `pace`) does not sound as written. A pitched note is heard through its key's partials, the
// drums through the level of the whole part. "Silent" is 40 dB under the part's usual start; a
// note of a second or more is "gone" when, three quarters of the way through, it is 60 dB under
// its own start.
std::vector<Miss> Misses(const std::vector<ScoreNote>& score, int channel,
                         const std::vector<float>& mono, const Pace& pace, uint32_t loopTicks);
