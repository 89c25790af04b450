// What a player hears over many loops of a song, counted: bars that come back unchanged, keys a
// semitone apart sounding together, and how far each part's dynamics move. songc prints these
// for the score it compiles; the song's test holds them for the song the game embeds.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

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

struct SongFigures {
    int bars = 0;
    // Bars (from 1) whose notes in every pitched part are those of an earlier bar, and that bar.
    std::vector<std::pair<int, int>> repeatedBars;
    std::vector<Clash> clashes;
    std::vector<VelocitySpan> velocitySpans;  // one a pitched part, in the score's order
};

// Measures the pitched tracks (the drums take no part). Notes are compared by where they sound
// in the bar and their key, not their velocity: the same bar played louder is still heard again.
SongFigures MeasureSong(const Score& score);

void PrintFigures(std::ostream& out, const SongFigures& figures);

// "C4" for key 60; flats for the black keys.
std::string KeyName(int key);
