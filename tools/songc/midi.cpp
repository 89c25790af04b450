#include "tools/songc/midi.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <utility>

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

// One event at `tick`, after one at `last`.
void AppendEvent(std::string& body, long& last, long tick, const std::string& event,
                 const std::string& trackName) {
    if (tick - last > kLongestDelta)
        throw ScoreError(0, "track " + trackName + " has a silence of over " +
                                std::to_string(kLongestDelta) + " ticks");
    AppendVarLen(body, tick - last);
    body += event;
    last = tick;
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

const std::string kEndOfTrack{char(0xFF), 0x2F, 0};

// The first track: timing, a marker at each section's first tick, and its end at the loop's.
std::string TimingTrack(const Score& score) {
    std::string body = TimingMetas(score);
    long last = 0;
    for (const Section& section : score.sections) {
        std::string marker{char(0xFF), 0x06, char(section.name.size())};
        AppendEvent(body, last, (section.bar - 1) * score.BarTicks(), marker + section.name,
                    "of timing");
    }
    AppendEvent(body, last, score.end, kEndOfTrack, "of timing");
    return Chunk("MTrk", body);
}

// Keys struck on each channel, with the tick: (channel, key, tick).
using Strikes = std::set<std::tuple<int, int, long>>;

// The game's loader merges the tracks with an unstable sort, so at equal ticks a note-on may come
// before the note-off of the same key, which then silences the new note at once. Where a key is
// struck again on its channel at the tick a note of it ends, that note is released a tick early:
// no note-off and note-on of one key on one channel ever share a tick.
long ReleaseTick(const Track& track, const Note& note, const Strikes& strikes) {
    if (!strikes.count({track.channel, note.key, note.end})) return note.end;
    if (note.end - 1 <= note.start)
        throw ScoreError(note.line, "track " + track.id + ": key " + std::to_string(note.key) +
                                        " is too short to be released before it is struck again");
    return note.end - 1;
}

std::string TrackChunk(const Score& score, const Track& track, const Strikes& strikes) {
    const char channel = char(track.channel);
    std::string body;
    body += {0, char(0xFF), 0x03, char(track.name.size())};
    body += track.name;
    body += {0, char(0xB0 | channel), 0, 0};
    if (track.pan >= 0) body += {0, char(0xB0 | channel), 10, char(track.pan)};
    body += {0, char(0xC0 | channel), char(track.program)};
    body += TimingMetas(score);
    struct Event {
        long tick;
        int on, key, velocity;
    };
    std::vector<Event> events;
    for (const Note& note : track.notes) {
        events.push_back({note.start, 1, note.key, note.velocity});
        events.push_back({ReleaseTick(track, note, strikes), 0, note.key, 0x40});
    }
    // Offs before ons at the same tick, so a repeated key is released before it is struck again.
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (a.tick != b.tick) return a.tick < b.tick;
        if (a.on != b.on) return a.on < b.on;
        return a.key < b.key;
    });
    long last = 0;
    for (const Event& event : events) {
        std::string message{char((event.on ? 0x90 : 0x80) | channel), char(event.key),
                            char(event.velocity)};
        AppendEvent(body, last, event.tick, message, track.id);
    }
    body += {0};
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

}  // namespace

std::string MidiFile(const Score& score) {
    std::string header;
    header +=
        {0, 1, 0, char(score.tracks.size() + 1), char(score.division >> 8), char(score.division)};
    Strikes strikes;
    for (const Track& track : score.tracks)
        for (const Note& note : track.notes) strikes.insert({track.channel, note.key, note.start});
    std::string file = Chunk("MThd", header) + TimingTrack(score);
    for (const Track& track : score.tracks) {
        CheckOverlaps(track);
        file += TrackChunk(score, track, strikes);
    }
    return file;
}

std::vector<StreamNote> StreamNotes(const TMidiFile& midi) {
    std::vector<StreamNote> notes;
    std::map<std::pair<int, int>, size_t> sounding;  // by channel and key: index in notes
    long tick = 0;
    for (const TMidiStreamEvent& event : midi.Events) {
        tick += long(event.Delta);
        int status = int(event.Message & 0xF0), channel = int(event.Message & 0x0F);
        int key = int(event.Message >> 8 & 0x7F), velocity = int(event.Message >> 16 & 0x7F);
        if (status != 0x80 && status != 0x90) continue;
        if (auto held = sounding.find({channel, key}); held != sounding.end()) {
            notes[held->second].end = tick;
            sounding.erase(held);
        }
        if (status == 0x90 && velocity > 0) {
            sounding[{channel, key}] = notes.size();
            notes.push_back({channel, key, velocity, tick, tick});
        }
    }
    // A note never released sounds to the stream's end.
    for (const auto& [where, index] : sounding) notes[index].end = tick;
    return notes;
}

std::vector<StreamNote> StreamNotes(const std::string& file) {
    return StreamNotes(
        LoadMidiFile(reinterpret_cast<const uint8_t*>(file.data()), uint32_t(file.size())));
}
