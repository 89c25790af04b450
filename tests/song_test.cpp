#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "audio/midi_file.h"
#include "audio/song_data.h"
#include "tools/songc/figures.h"
#include "tools/songc/midi.h"
#include "tools/songc/score.h"

namespace {

// One event of a track chunk as it lies in the file.
struct RawEvent {
    uint32_t Tick;
    uint8_t Status;    // 0xFF for meta events
    uint8_t MetaType;  // meta events only
    std::vector<uint8_t> Data;
    bool RunningStatus;  // the status byte was left out
};

struct RawSong {
    uint16_t Format = 0, TrackCount = 0, Division = 0;
    std::vector<std::vector<RawEvent>> Tracks;
};

// A strict reader of the song's own bytes: it checks the chunk structure as it goes.
RawSong ParseSong(const uint8_t* data, uint32_t size) {
    RawSong song;
    uint32_t at = 0;
    auto byte = [&]() -> uint8_t {
        if (at >= size) throw std::runtime_error("read past the end of the song");
        return data[at++];
    };
    auto word = [&](int bytes) {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) value = value << 8 | byte();
        return value;
    };
    auto varLen = [&]() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b = byte();
            value = value << 7 | (b & 0x7F);
            if (!(b & 0x80)) return value;
        }
        throw std::runtime_error("variable-length quantity over four bytes");
    };
    if (word(4) != 0x4D546864 || word(4) != 6) throw std::runtime_error("bad header chunk");
    song.Format = uint16_t(word(2));
    song.TrackCount = uint16_t(word(2));
    song.Division = uint16_t(word(2));
    while (at < size) {
        if (word(4) != 0x4D54726B) throw std::runtime_error("bad track chunk id");
        uint32_t end = word(4);
        end += at;
        std::vector<RawEvent> events;
        uint32_t tick = 0;
        uint8_t running = 0;
        while (at < end) {
            RawEvent event{};
            tick += varLen();
            event.Tick = tick;
            uint8_t first = byte();
            if (first == 0xFF) {
                event.Status = 0xFF;
                event.MetaType = byte();
                uint32_t length = varLen();
                for (uint32_t i = 0; i < length; ++i) event.Data.push_back(byte());
            } else if (first >= 0xF0) {
                throw std::runtime_error("system event in the song");
            } else {
                event.RunningStatus = first < 0x80;
                event.Status = event.RunningStatus ? running : first;
                if (event.RunningStatus) event.Data.push_back(first);
                running = event.Status;
                int count = (event.Status & 0xE0) == 0xC0 ? 1 : 2;
                while (int(event.Data.size()) < count) event.Data.push_back(byte());
            }
            events.push_back(event);
        }
        if (at != end) throw std::runtime_error("events run past their chunk");
        song.Tracks.push_back(events);
    }
    return song;
}

bool IsMeta(const RawEvent& event, uint8_t type) {
    return event.Status == 0xFF && event.MetaType == type;
}

const std::vector<uint8_t> kFourFour = {4, 2, 24, 8};
const std::vector<uint8_t> kTempo = {0x08, 0xB8, 0x24};  // 571,428 us a quarter: 105 a minute

// The song as the game plays it, back in the compiler's terms: each track's note-on and note-off
// paired into notes, in 4/4 bars of its division, and the first track's markers as sections. A
// note the compiler released a tick early, because its key is struck again there on its channel,
// is read back at its written length.
Score ScoreOfSong(const RawSong& song) {
    Score score;
    score.division = song.Division;
    for (const RawEvent& event : song.Tracks.at(0))
        if (IsMeta(event, 0x06))
            score.sections.push_back({std::string(event.Data.begin(), event.Data.end()),
                                      int(event.Tick / score.BarTicks()) + 1});
    std::set<std::tuple<int, int, long>> strikes;  // channel, key, tick
    for (size_t t = 1; t < song.Tracks.size(); ++t) {
        Track track;
        std::map<int, const RawEvent*> struck;
        for (const RawEvent& event : song.Tracks[t]) {
            if (IsMeta(event, 0x03)) track.name.assign(event.Data.begin(), event.Data.end());
            if (event.Status == 0xFF) continue;
            track.channel = event.Status & 0x0F;
            int key = event.Data[0];
            if ((event.Status & 0xF0) == 0x90) {
                struck[key] = &event;
                strikes.insert({track.channel, key, long(event.Tick)});
            }
            if ((event.Status & 0xF0) != 0x80 || !struck.count(key)) continue;
            const RawEvent& on = *struck[key];
            track.notes.push_back({long(on.Tick), long(event.Tick), key, on.Data[1], 0});
            score.end = std::max(score.end, long(event.Tick));
        }
        score.tracks.push_back(track);
    }
    for (Track& track : score.tracks)
        for (Note& note : track.notes)
            if (strikes.count({track.channel, note.key, note.end + 1})) ++note.end;
    score.bars = int((score.end + score.BarTicks() - 1) / score.BarTicks());
    return score;
}

}  // namespace

TEST(Song, EmbeddedBytesAreTheCommittedFile) {
    std::ifstream file(PLUMVANE_SONG_FILE, std::ios::binary);
    ASSERT_TRUE(file) << PLUMVANE_SONG_FILE;
    std::vector<uint8_t> committed{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(std::vector<uint8_t>(SongData, SongData + SongSize), committed);
}

TEST(Song, HasTheGamesForm) {
    RawSong song = ParseSong(SongData, SongSize);
    EXPECT_EQ(song.Format, 1);
    EXPECT_EQ(song.Division, 96);
    ASSERT_EQ(song.TrackCount, 5);
    ASSERT_EQ(song.Tracks.size(), 5u);

    // Timing, then a marker at the first tick of each section, on a bar line in short ASCII; the
    // track ends where the music does.
    const auto& tempoTrack = song.Tracks[0];
    ASSERT_GE(tempoTrack.size(), 3u);
    EXPECT_TRUE(IsMeta(tempoTrack[0], 0x58) && tempoTrack[0].Data == kFourFour);
    EXPECT_TRUE(IsMeta(tempoTrack[1], 0x51) && tempoTrack[1].Data == kTempo);
    for (size_t i = 2; i + 1 < tempoTrack.size(); ++i) {
        const RawEvent& marker = tempoTrack[i];
        EXPECT_TRUE(IsMeta(marker, 0x06)) << "event " << i;
        EXPECT_EQ(marker.Tick % (4 * 96), 0u) << "event " << i;
        EXPECT_TRUE(!marker.Data.empty() && marker.Data.size() <= 32) << "event " << i;
        for (uint8_t c : marker.Data) EXPECT_TRUE(c >= ' ' && c <= '~') << "event " << i;
    }
    EXPECT_EQ(tempoTrack[2].Tick, 0u);
    EXPECT_TRUE(IsMeta(tempoTrack.back(), 0x2F));
    EXPECT_EQ(tempoTrack.back().Tick, song.Tracks[1].back().Tick);

    // The melody in the middle with the effects that share its channel, the countermelody to a
    // side but not hard over, the bass and the drums in the middle.
    struct Voice {
        std::string name;
        uint8_t channel, program;
        int nearestPan, furthestPan;  // from the middle, 64, either way
    };
    const Voice voices[] = {{"Melody", 0, 26, 0, 0},
                            {"Countermelody", 1, 26, 24, 34},
                            {"Bass Line", 2, 26, 0, 0},
                            {"Percussion", 9, 0, 0, 0}};
    for (int t = 0; t < 4; ++t) {
        const Voice& voice = voices[t];
        const auto& events = song.Tracks[t + 1];
        SCOPED_TRACE(voice.name);
        ASSERT_GT(events.size(), 7u);
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(events[i].Tick, 0u);
        EXPECT_TRUE(IsMeta(events[0], 0x03));
        EXPECT_EQ(std::string(events[0].Data.begin(), events[0].Data.end()), voice.name);
        EXPECT_EQ(events[1].Status, 0xB0 | voice.channel);
        EXPECT_EQ(events[1].Data, (std::vector<uint8_t>{0, 0}));
        EXPECT_EQ(events[2].Status, 0xB0 | voice.channel);
        ASSERT_EQ(events[2].Data.size(), 2u);
        EXPECT_EQ(events[2].Data[0], 10);
        EXPECT_GE(std::abs(events[2].Data[1] - 64), voice.nearestPan);
        EXPECT_LE(std::abs(events[2].Data[1] - 64), voice.furthestPan);
        EXPECT_EQ(events[3].Status, 0xC0 | voice.channel);
        EXPECT_EQ(events[3].Data, (std::vector<uint8_t>{voice.program}));
        EXPECT_TRUE(IsMeta(events[4], 0x58) && events[4].Data == kFourFour);
        EXPECT_TRUE(IsMeta(events[5], 0x51) && events[5].Data == kTempo);

        // Then note-on / note-off pairs on the track's channel, and End of Track at the last one.
        std::map<uint8_t, int> sounding;
        int notes = 0;
        for (size_t i = 6; i + 1 < events.size(); ++i) {
            const RawEvent& event = events[i];
            EXPECT_FALSE(event.RunningStatus) << "event " << i;
            EXPECT_EQ(event.Status & 0x0F, voice.channel) << "event " << i;
            if (event.Status == (0x90 | voice.channel)) {
                EXPECT_GT(event.Data[1], 0) << "event " << i;
                EXPECT_EQ(sounding[event.Data[0]]++, 0) << "key struck twice, event " << i;
                ++notes;
            } else {
                ASSERT_EQ(event.Status, 0x80 | voice.channel) << "event " << i;
                EXPECT_EQ(sounding[event.Data[0]]--, 1) << "key released unstruck, event " << i;
            }
        }
        EXPECT_GT(notes, 0);
        for (auto [key, count] : sounding) EXPECT_EQ(count, 0) << "key " << int(key);
        EXPECT_TRUE(IsMeta(events.back(), 0x2F));
        EXPECT_EQ(events.back().Tick, events[events.size() - 2].Tick);
    }
}

TEST(Song, LoadsIntoAStreamThatMatchesItsTracks) {
    RawSong song = ParseSong(SongData, SongSize);
    uint32_t lastTick = 0;
    size_t channelEvents = 0;
    for (const auto& track : song.Tracks) {
        for (const RawEvent& event : track) {
            if (event.Status == 0xFF || (event.Status & 0xF0) == 0xC0) continue;
            ++channelEvents;
            lastTick = std::max(lastTick, event.Tick);
        }
    }

    TMidiFile midi = LoadMidiFile(SongData, SongSize);
    EXPECT_EQ(midi.Division, 96);
    uint64_t total = 0;
    size_t programChanges = 0;
    std::set<int> channels;
    std::set<int> programs;
    uint8_t channel0Program = 0;
    std::set<int> melodyPrograms;
    for (const TMidiStreamEvent& event : midi.Events) {
        total += event.Delta;
        uint8_t status = event.Message & 0xFF;
        if ((status & 0xF0) == 0xC0) {
            EXPECT_EQ(status, 0xC0);  // only channel 0 ever gets a program change
            ++programChanges;
            channel0Program = (event.Message >> 8) & 0x7F;
            programs.insert(channel0Program);
            continue;
        }
        channels.insert(status & 0x0F);
        if (status == 0x90) melodyPrograms.insert(channel0Program);
    }
    EXPECT_EQ(total, lastTick);
    // The loop keeps time when the song ends on a bar line (four quarters of 96 ticks).
    EXPECT_EQ(total % (4 * 96), 0u);
    EXPECT_EQ(midi.Events.size() - programChanges, channelEvents);
    EXPECT_EQ(channels, (std::set<int>{0, 1, 2, 9}));
    EXPECT_EQ(programs, (std::set<int>{0, 26}));
    EXPECT_EQ(melodyPrograms, (std::set<int>{26}));
}

// Over ten minutes of loops: a loop long enough at the fastest pace, a melody that seldom comes
// back unchanged, grooves that change with fills between them, sections that differ in level, no
// semitone rubbing between parts, dynamics that shape the phrases, a seamless loop, and every note
// heard from the stream the game sends.
TEST(Song, FiguresHold) {
    Score score = ScoreOfSong(ParseSong(SongData, SongSize));
    SongFigures figures = MeasureSong(score);
    figures.cutNotes = CutNotes(score, StreamNotes(LoadMidiFile(SongData, SongSize)));
    std::ostringstream printed;
    PrintFigures(printed, figures);
    SCOPED_TRACE(printed.str());
    EXPECT_GE(figures.bars, 64);
    EXPECT_GE(figures.ticks, 80 * 300);  // 80 s at 300 ticks a second
    EXPECT_LE(figures.melodyRepeats.size(), 4u);
    EXPECT_LE(figures.repeatedBars.size(), 4u);
    EXPECT_GE(figures.grooves.size(), 4u);
    for (const Groove& groove : figures.grooves) EXPECT_GE(groove.bars.size(), 4u);
    EXPECT_GE(figures.fills.size(), 4u);
    for (const Fill& fill : figures.fills) EXPECT_TRUE(fill.IsFill()) << fill.section;
    EXPECT_GE(figures.LevelRange(), 4);
    EXPECT_TRUE(figures.clashes.empty());
    ASSERT_EQ(figures.velocitySpans.size(), 3u);
    for (const VelocitySpan& span : figures.velocitySpans) EXPECT_GE(span.Steps(), 16) << span.part;
    EXPECT_TRUE(figures.raggedEnds.empty());
    EXPECT_TRUE(figures.cutNotes.empty());
}
