// The song's score (a .song text file) read into timed notes, one list a track: what songc
// writes out as a MIDI file and measures. The notation is described at the top of songc.cpp.
#pragma once

#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

// A fault in the score, with the line it is on (0 when it belongs to no single line).
struct ScoreError : std::runtime_error {
    int line;
    ScoreError(int line, const std::string& message) : std::runtime_error(message), line(line) {}
};

struct Note {
    long start, end;  // ticks from the start of the song
    int key, velocity;
    int line;  // the score line that wrote it
};

struct Track {
    std::string id, name;
    int channel = 0, program = 0, velocity = 90, gate = 85;
    int pan = -1;  // controller 10 at the track's start; -1 leaves the synthesiser's own
    std::vector<Note> notes;

    bool IsDrums() const {
        return channel == 9;
    }
};

// A part of the song's form, from its first bar to the next section's.
struct Section {
    std::string name;  // short ASCII, written as a marker at its first tick
    int bar;           // from 1
};

struct Score {
    int beatsPerMinute = 120;
    int division = 96;  // ticks per quarter note
    int beatsPerBar = 4;
    int beatUnitPower = 2;  // the time signature's lower number is 2 to this power
    int bars = 0;
    long end = 0;  // the tick of the last bar line
    std::vector<Track> tracks;
    std::vector<Section> sections;  // in order; the first starts at bar 1, or there are none

    long BarTicks() const {
        return long(division) * 4 * beatsPerBar / (1 << beatUnitPower);
    }
    long BeatTicks() const {
        return BarTicks() / beatsPerBar;
    }
    // The tempo as the file stores it: microseconds a quarter note, rounded down.
    int TempoMicros() const {
        return 60000000 / beatsPerMinute;
    }
};

// Reads a whole score; throws ScoreError for anything malformed.
Score ReadScore(std::istream& in);
