// songc: compiles the game's music score (a .song text file) into a Standard MIDI File.
//
//   songc audio/song/plumvane.song audio/song/plumvane.mid
//
// The output is deterministic, so the committed .mid can be checked by regenerating it. On
// stdout it prints the song's figures (figures.h): bars heard again, clashes, velocity spans.
// Malformed input gives "FILE:LINE: message" on stderr and exit code 1.
//
// Notation (see the comment block at the top of plumvane.song for a worked example):
//   tempo BPM                    nominal tempo; the file stores floor(60e6 / BPM) us per quarter
//   time N/D                     time signature, D a power of two
//   division TICKS               ticks per quarter note (default 96)
//   track ID "Name" channel C program P [velocity V] [gate G]
//                                one MIDI track; G = percent of each slot a note sounds for.
//                                A track on channel 9 is written as drum grids, others as notes.
//   drum L NOTE [VELOCITY]       drum letter L (upper case) plays key NOTE (velocity 100)
//   def NAME tokens...           `@NAME` on a track line expands to the tokens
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
#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "tools/songc/figures.h"
#include "tools/songc/score.h"

namespace {

// The game's player reads at most two-byte delta-times.
constexpr long kLongestDelta = 16383;

// Variable-length quantity: seven bits a byte, most significant first, high bit on all but the
// last.
void AppendVarLen(std::string& out, long value) {
    std::string bytes(1, char(value & 0x7F));
    while (value >>= 7) bytes.insert(bytes.begin(), char((value & 0x7F) | 0x80));
    out += bytes;
}

std::string Chunk(const char* tag, const std::string& body) {
    std::string out = tag;
    for (int shift = 24; shift >= 0; shift -= 8) out += char((body.size() >> shift) & 0xFF);
    return out + body;
}

// The time signature and tempo, which the first track holds and every track repeats.
std::string TimingMetas(const Score& score) {
    int micros = score.TempoMicros();
    std::string metas;
    metas += {0, char(0xFF), 0x58, 4, char(score.beatsPerBar), char(score.beatUnitPower), 24, 8};
    metas += {0, char(0xFF), 0x51, 3, char(micros >> 16), char(micros >> 8), char(micros)};
    return metas;
}

const std::string kEndOfTrack{0, char(0xFF), 0x2F, 0};

std::string TrackChunk(const Score& score, const Track& track) {
    std::string body;
    body += {0, char(0xFF), 0x03, char(track.name.size())};
    body += track.name;
    body += {0, char(0xB0 | track.channel), 0, 0};
    body += {0, char(0xC0 | track.channel), char(track.program)};
    body += TimingMetas(score);
    struct Event {
        long tick;
        int on, key, velocity;
    };
    std::vector<Event> events;
    for (const Note& note : track.notes) {
        events.push_back({note.start, 1, note.key, note.velocity});
        events.push_back({note.end, 0, note.key, 0x40});
    }
    // Offs before ons at the same tick, so a repeated key is released before it is struck again.
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (a.tick != b.tick) return a.tick < b.tick;
        if (a.on != b.on) return a.on < b.on;
        return a.key < b.key;
    });
    long last = 0;
    for (const Event& event : events) {
        if (event.tick - last > kLongestDelta)
            throw ScoreError(0, "track " + track.id + " has a silence of over " +
                                    std::to_string(kLongestDelta) + " ticks");
        AppendVarLen(body, event.tick - last);
        body +=
            {char((event.on ? 0x90 : 0x80) | track.channel), char(event.key), char(event.velocity)};
        last = event.tick;
    }
    return Chunk("MTrk", body + kEndOfTrack);
}

// Two notes of one key overlapping in a track would leave the player with unmatched note-offs.
void CheckOverlaps(const Track& track) {
    std::vector<const Note*> byStart;
    for (const Note& note : track.notes) byStart.push_back(&note);
    std::stable_sort(byStart.begin(), byStart.end(),
                     [](const Note* a, const Note* b) { return a->start < b->start; });
    std::map<int, const Note*> sounding;
    for (const Note* note : byStart) {
        auto earlier = sounding.find(note->key);
        if (earlier != sounding.end() && earlier->second->end > note->start)
            throw ScoreError(note->line, "track " + track.id + " strikes key " +
                                             std::to_string(note->key) +
                                             " while it still sounds from line " +
                                             std::to_string(earlier->second->line));
        sounding[note->key] = note;
    }
}

// Format 1: a first track of timing alone, then one track a part.
std::string MidiFile(const Score& score) {
    std::string header;
    header +=
        {0, 1, 0, char(score.tracks.size() + 1), char(score.division >> 8), char(score.division)};
    std::string file = Chunk("MThd", header) + Chunk("MTrk", TimingMetas(score) + kEndOfTrack);
    for (const Track& track : score.tracks) {
        CheckOverlaps(track);
        file += TrackChunk(score, track);
    }
    return file;
}

// The game loops the song at its last note-off, so a track ending off the last bar line moves
// the seam.
void WarnOfRaggedEnds(const Score& score) {
    for (const Track& track : score.tracks) {
        long end = 0;
        for (const Note& note : track.notes) end = std::max(end, note.end);
        if (end != score.end)
            std::cerr << "songc: note: track " << track.id << " ends at tick " << end
                      << ", the last bar at " << score.end
                      << " (the loop length follows the latest note-off)\n";
    }
}

}  // namespace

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
    try {
        Score score = ReadScore(in);
        midi = MidiFile(score);
        WarnOfRaggedEnds(score);
        PrintFigures(std::cout, MeasureSong(score));
    } catch (const ScoreError& error) {
        std::cerr << input << (error.line ? ":" + std::to_string(error.line) : std::string())
                  << ": " << error.what() << "\n";
        return 1;
    }
    std::ofstream out(output, std::ios::binary);
    if (!out.write(midi.data(), std::streamsize(midi.size())) || !out.flush()) {
        std::cerr << "songc: cannot write " << output << "\n";
        return 1;
    }
    return 0;
}
