#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/midi_file.h"
#include "audio/song_data.h"
#include "tools/songc/figures.h"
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
// paired into notes, in 4/4 bars of its division.
Score ScoreOfSong(const RawSong& song) {
    Score score;
    score.division = song.Division;
    for (size_t t = 1; t < song.Tracks.size(); ++t) {
        Track track;
        std::map<int, const RawEvent*> struck;
        for (const RawEvent& event : song.Tracks[t]) {
            if (IsMeta(event, 0x03)) track.name.assign(event.Data.begin(), event.Data.end());
            if (event.Status == 0xFF) continue;
            track.channel = event.Status & 0x0F;
            int key = event.Data[0];
            if ((event.Status & 0xF0) == 0x90) struck[key] = &event;
            if ((event.Status & 0xF0) != 0x80 || !struck.count(key)) continue;
            const RawEvent& on = *struck[key];
            track.notes.push_back({long(on.Tick), long(event.Tick), key, on.Data[1], 0});
            score.end = std::max(score.end, long(event.Tick));
        }
        score.tracks.push_back(track);
    }
    score.bars = int((score.end + score.BarTicks() - 1) / score.BarTicks());
    return score;
}

Score ReadScoreText(const std::string& bars) {
    std::istringstream in(
        "track M \"Melody\" channel 0 velocity 60 gate 100\n"
        "track B \"Bass\"   channel 2 velocity 60 gate 100\n"
        "track D \"Drums\"  channel 9\n"
        "drum K 36\n" +
        bars);
    return ReadScore(in);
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

    const auto& tempoTrack = song.Tracks[0];
    ASSERT_EQ(tempoTrack.size(), 3u);
    EXPECT_TRUE(IsMeta(tempoTrack[0], 0x58) && tempoTrack[0].Data == kFourFour);
    EXPECT_TRUE(IsMeta(tempoTrack[1], 0x51) && tempoTrack[1].Data == kTempo);
    EXPECT_TRUE(IsMeta(tempoTrack[2], 0x2F));

    struct Voice {
        std::string name;
        uint8_t channel, program;
    };
    const Voice voices[] = {
        {"Melody", 0, 26}, {"Countermelody", 1, 26}, {"Bass Line", 2, 26}, {"Percussion", 9, 0}};
    for (int t = 0; t < 4; ++t) {
        const Voice& voice = voices[t];
        const auto& events = song.Tracks[t + 1];
        SCOPED_TRACE(voice.name);
        ASSERT_GT(events.size(), 6u);
        for (size_t i = 0; i < 5; ++i) EXPECT_EQ(events[i].Tick, 0u);
        EXPECT_TRUE(IsMeta(events[0], 0x03));
        EXPECT_EQ(std::string(events[0].Data.begin(), events[0].Data.end()), voice.name);
        EXPECT_EQ(events[1].Status, 0xB0 | voice.channel);
        EXPECT_EQ(events[1].Data, (std::vector<uint8_t>{0, 0}));
        EXPECT_EQ(events[2].Status, 0xC0 | voice.channel);
        EXPECT_EQ(events[2].Data, (std::vector<uint8_t>{voice.program}));
        EXPECT_TRUE(IsMeta(events[3], 0x58) && events[3].Data == kFourFour);
        EXPECT_TRUE(IsMeta(events[4], 0x51) && events[4].Data == kTempo);

        // Then note-on / note-off pairs on the track's channel, and End of Track at the last one.
        std::map<uint8_t, int> sounding;
        int notes = 0;
        for (size_t i = 5; i + 1 < events.size(); ++i) {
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

// ---- The song's figures: what a player hears over ten minutes of loops -------------------------

TEST(SongFigures, CountsBarsHeardAgainInEveryPitchedPart) {
    struct Case {
        const char* what;
        const char* bars;
        std::vector<std::pair<int, int>> repeated;
    };
    const Case cases[] = {
        {"both parts again, louder and with other drums",
         "bar 1\n M C5/2 D5/2\n B F2/1\n D K...\n"
         "bar 2\n M C5/2! D5/2!\n B F2/1\n D KKKK\n",
         {{2, 1}}},
        {"the melody again over another bass",
         "bar 1\n M C5/2 D5/2\n B F2/1\nbar 2\n M C5/2 D5/2\n B G2/1\n",
         {}},
        {"the same keys at other times",
         "bar 1\n M C5/2 D5/2\n B F2/1\nbar 2\n M C5/4. D5/8 r/2\n B F2/1\n",
         {}},
        {"a note held over the bar line is not struck again",
         "bar 1\n M C5/1~\n B F2/1\nbar 2\n M C5/1\n B F2/1\nbar 3\n M C5/1\n B F2/1\n",
         {{3, 1}}},
        {"each bar against every earlier one",
         "bar 1\n M C5/1\nbar 2\n M D5/1\nbar 3\n M D5/1\nbar 4\n M C5/1\n",
         {{3, 2}, {4, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MeasureSong(ReadScoreText(c.bars)).repeatedBars, c.repeated);
    }
}

TEST(SongFigures, FindsSemitonesHeldTogetherAnEighthOrMore) {
    struct Case {
        const char* what;
        const char* bars;
        int count, bar;
        double beat;
        long ticks;
    };
    const Case cases[] = {
        {"a held neighbour, a beat long", "bar 1\n M C5/2 r/4 E5/4\n B F3/1\n", 1, 1, 4, 96},
        {"three octaves apart still clash", "bar 1\n M r/2 Bb5/2\n B A2/1\n", 1, 1, 3, 192},
        {"an eighth off the beat", "bar 1\n M A4/4 Bb4/8 A4/8 r/2\n B A2/1\n", 1, 1, 2, 48},
        {"a sixteenth passes", "bar 1\n M A4/4 Bb4/16 A4/16 A4/8 r/2\n B A2/1\n", 0, 0, 0, 0},
        {"a semitone within one part is the part's own", "bar 1\n M E5+F5/1\n B A2/1\n", 0, 0, 0,
         0},
        {"one released as the other strikes", "bar 1\n M E5/2 r/2\n B r/2 F2/2\n", 0, 0, 0, 0},
        {"the drums take no part", "bar 1\n M Db2/1\n D KKKK\n", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SongFigures figures = MeasureSong(ReadScoreText(c.bars));
        ASSERT_EQ(int(figures.clashes.size()), c.count);
        if (c.count == 0) continue;
        EXPECT_EQ(figures.clashes[0].bar, c.bar);
        EXPECT_EQ(figures.clashes[0].beat, c.beat);
        EXPECT_EQ(figures.clashes[0].ticks, c.ticks);
    }
}

// Velocity 60, lifted 10 on the downbeat, 6 on beat 3, 2 on beats 2 and 4, -2 off the beat; the
// accent adds 14, soft takes 20; a dynamic mark holds across bar lines, a tie keeps its velocity.
const char* const kShapedBars =
    "bar 1\n M C5/4! D5/4? p E5/8 F5/8 G5/4\n B F2/1\n D KKKK\n"
    "bar 2\n M f A5/2~ A5/2\n B F2/1\n"
    "bar 3\n M C5/1\n B F2/1?\n";

TEST(SongScore, VelocitiesFollowTheBeatTheMarksAndTheDynamics) {
    Score score = ReadScoreText(kShapedBars);
    std::vector<int> melody, bass;
    for (const Note& note : score.tracks[0].notes) melody.push_back(note.velocity);
    for (const Note& note : score.tracks[1].notes) bass.push_back(note.velocity);
    EXPECT_EQ(melody, (std::vector<int>{84, 42, 60, 52, 56, 82, 82}));
    EXPECT_EQ(bass, (std::vector<int>{70, 70, 50}));
}

TEST(SongFigures, SpansEachPitchedPartsVelocities) {
    SongFigures figures = MeasureSong(ReadScoreText(kShapedBars));
    ASSERT_EQ(figures.velocitySpans.size(), 2u);
    EXPECT_EQ(figures.velocitySpans[0].lowest, 42);
    EXPECT_EQ(figures.velocitySpans[0].highest, 84);
    EXPECT_EQ(figures.velocitySpans[1].Steps(), 20);
}

// Over ten minutes of loops: few bars heard again unchanged, no semitone rubbing between parts,
// and dynamics that shape the phrases.
TEST(Song, FiguresHold) {
    SongFigures figures = MeasureSong(ScoreOfSong(ParseSong(SongData, SongSize)));
    std::ostringstream printed;
    PrintFigures(printed, figures);
    SCOPED_TRACE(printed.str());
    EXPECT_LE(figures.repeatedBars.size(), 4u);
    EXPECT_TRUE(figures.clashes.empty());
    ASSERT_EQ(figures.velocitySpans.size(), 3u);
    for (const VelocitySpan& span : figures.velocitySpans) EXPECT_GE(span.Steps(), 16) << span.part;
}
