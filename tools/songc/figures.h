// What a player hears over many loops of a song, counted: bars that come back unchanged, keys a
// semitone apart sounding together, how far each part's dynamics move, the drum grooves and the
// fills between them, how loud each section is, whether the loop is seamless, and notes the
// game's stream silences. songc prints these for the score it compiles; the song's test holds
// them for the song the game embeds.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tools/songc/midi.h"
#include "tools/songc/score.h"

// Two parts sounding keys a semitone apart (in any octave) for an eighth or longer.
struct Clash {
    int bar;      // from 1
    double beat;  // from 1; 2.5 is the eighth after beat 2
    long ticks;   // how long both sound
    std::string part, otherPart;
    int key, otherKey;
};

struct VelocitySpan {
    std::string part;
    int lowest, highest;

    int Steps() const {
        return highest - lowest;
    }
};

// A drum groove: the hits of a bar (where and which drum, crash cymbals aside, since they mark a
// downbeat), and the bars that play it or a variation of it (within kVariationHits hits).
struct Groove {
    std::vector<int> bars;  // from 1
    int hits;               // in the pattern that founds it, its most played
    int closest;            // hits from the nearest other groove's pattern; -1 if none
};

// The bar that leads into a section (for the first, the song's last: the loop's seam): a fill when
// it plays drums and they are further than kVariationHits from every groove's pattern.
struct Fill {
    std::string section;
    int bar;
    int hits;   // in the bar, crashes aside
    int apart;  // hits from the nearest groove's pattern; -1 when there is no groove

    bool IsFill() const;
};

// A section's level estimated from the notes it sounds: each note's power through the SoundFont
// default velocity-to-attenuation curve, (velocity / 127)^4, over the ticks it sounds in the
// section, summed over the parts and averaged over the section's time.
struct SectionLevel {
    std::string name;
    int firstBar, bars;
    double db;
};

// A note the stream strikes and releases at the same tick: silent, however long it is written.
struct CutNote {
    int bar;
    double beat;
    std::string part;
    int key;
};

struct SongFigures {
    int bars = 0;
    long ticks = 0;  // the loop's length: the last bar line
    // Bars (from 1) whose notes in every pitched part are those of an earlier bar, and that bar.
    std::vector<std::pair<int, int>> repeatedBars;
    // The same for the melody alone (the first pitched part): its bars heard before.
    std::string melody;
    std::vector<std::pair<int, int>> melodyRepeats;
    std::vector<Clash> clashes;
    std::vector<VelocitySpan> velocitySpans;  // one a pitched part, in the score's order
    std::vector<Groove> grooves;              // played four bars or more, most played first
    std::vector<Fill> fills;                  // one a section, in order
    std::vector<SectionLevel> sectionLevels;  // one a section, in order
    // Tracks whose last note does not end at the last bar line, with the tick it ends at.
    std::vector<std::pair<std::string, long>> raggedEnds;
    std::vector<CutNote> cutNotes;  // from the stream the game's loader makes: see CutNotes

    // The loudest section's level above the softest's; 0 with fewer than two sections.
    double LevelRange() const;
};

// Drum bars within this many hits of a groove's pattern are a variation of it.
constexpr int kVariationHits = 4;
// A groove is a groove when it is played in this many bars or more.
constexpr int kGrooveBars = 4;

// Measures the score. Notes are compared by where they sound in the bar and their key, not their
// velocity: the same bar played louder is still heard again. The drums take no part in the
// repeats, clashes and spans; they make the grooves and fills. cutNotes is left empty.
SongFigures MeasureSong(const Score& score);

// The stream's notes (StreamNotes in midi.h) that sound for no time, placed in the score's bars and
// named by the part on their channel.
std::vector<CutNote> CutNotes(const Score& score, const std::vector<StreamNote>& stream);

void PrintFigures(std::ostream& out, const SongFigures& figures);

std::string KeyName(int key);
