// songc: compiles the game's music score (a .song text file) into a Standard MIDI File.
//
//   songc audio/song/plumvane.song audio/song/plumvane.mid
//
// The output is deterministic, so the committed .mid can be checked by regenerating it. On
// stdout it prints the song's figures (figures.h): bars heard again, clashes, velocity spans,
// grooves and fills, section levels, the loop, and the notes the game's own loader would leave
// silent, found by loading the written file with it. Malformed input, or a note the stream would
// cut, gives a message on stderr ("FILE:LINE: message" where a line is to blame) and exit code 1,
// and no file.
//
// Notation (see the comment block at the top of plumvane.song for a worked example):
//   tempo BPM                    nominal tempo; the file stores floor(60e6 / BPM) us per quarter
//   time N/D                     time signature, D a power of two
//   division TICKS               ticks per quarter note (default 96)
//   track ID "Name" channel C program P [velocity V] [gate G] [pan N]
//                                one MIDI track; G = percent of each slot a note sounds for;
//                                N = its place from left (0) to right (127), 64 the middle.
//                                A track on channel 9 is written as drum grids, others as notes.
//   drum L NOTE [VELOCITY]       drum letter L (upper case) plays key NOTE (velocity 100)
//   def NAME tokens...           `@NAME` on a track line expands to the tokens
//   section "NAME"               the next bar starts a section: a marker in the file, a level in
//   the
//                                figures. If there are sections, the first is before bar 1.
//   bar N [chord names...]       starts bar N (numbered from 1); the chord names are for the reader
//   ID tokens...                 one voice of track ID for the current bar; it must fill the bar
//                                exactly. A track left out of a bar rests; a second line adds a
//                                voice.
// Note tokens: PITCH/DUR[mods], e.g. C5/8 (C5 = MIDI 72), F#4/4. (dotted), A5/8t (triplet),
//   E5+G5/4 (two notes at once), r/2 (rest). DUR is 1 2 4 8 16 32 64.
//   mods: ! accent, ? soft, _ legato (sounds the whole slot), ~ tie into the next token (same
//   pitches).
// Dynamic marks on a note line: pp p mp mf f ff, -12 to +18 in steps of 6 from the track's
//   velocity (mp); a mark holds for the track, across bars, until the next one.
// Drum tokens: a grid string, one character per equal step of the bar: '.' silence, a drum letter
//   hits, the lower-case letter hits softly. Several grids on one line are laid over each other.
// Velocity = track (or drum) velocity + the dynamic mark + a lift on the beats (most on the
//   downbeat) + modifiers.
// '#' starts a comment when it begins a word (so C#5 is a note).
#include <fstream>
#include <iostream>
#include <string>

#include "tools/songc/figures.h"
#include "tools/songc/midi.h"
#include "tools/songc/score.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: songc INPUT.song OUTPUT.mid\n";
        return 2;
    }
    const std::string input = argv[1], output = argv[2];
    std::ifstream in(input);
    if (!in) {
        std::cerr << "songc: cannot open " << input << "\n";
        return 1;
    }
    std::string midi;
    SongFigures figures;
    try {
        Score score = ReadScore(in);
        midi = MidiFile(score);
        figures = MeasureSong(score);
        figures.cutNotes = CutNotes(score, StreamNotes(midi));
    } catch (const ScoreError& error) {
        std::cerr << input << (error.line ? ":" + std::to_string(error.line) : std::string())
                  << ": " << error.what() << "\n";
        return 1;
    }
    PrintFigures(std::cout, figures);
    if (!figures.cutNotes.empty()) {
        std::cerr << input << ": " << figures.cutNotes.size()
                  << " notes would be silenced by the game's stream (see above); nothing written\n";
        return 1;
    }
    std::ofstream out(output, std::ios::binary);
    if (!out.write(midi.data(), std::streamsize(midi.size())) || !out.flush()) {
        std::cerr << "songc: cannot write " << output << "\n";
        return 1;
    }
    return 0;
}
