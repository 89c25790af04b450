// The song compiler's library: the score it reads, the file it writes, what the game's own loader
// makes of that file, and the figures it measures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "audio/midi_file.h"
#include "tools/songc/figures.h"
#include "tools/songc/midi.h"
#include "tools/songc/score.h"

namespace {

// Two pitched parts and the drums: enough for most figures.
Score ReadScoreText(const std::string& bars) {
    std::istringstream in(
        "track M \"Melody\" channel 0 velocity 60 gate 100\n"
        "track B \"Bass\"   channel 2 velocity 60 gate 100\n"
        "track D \"Drums\"  channel 9\n"
        "drum K 36\ndrum S 37\ndrum H 42\ndrum C 49\n" +
        bars);
    return ReadScore(in);
}

// The song's four parts on the song's channels.
Score ReadBandScore(const std::string& bars) {
    std::istringstream in(
        "track M \"Melody\"        channel 0 program 26 velocity 60 gate 100\n"
        "track C \"Countermelody\" channel 1 program 26 velocity 50 gate 100 pan 36\n"
        "track B \"Bass\"          channel 2 program 26 velocity 60 gate 100\n"
        "track D \"Drums\"         channel 9\n"
        "drum K 36\ndrum S 37\ndrum H 42\n" +
        bars);
    return ReadScore(in);
}

// The message the score gives for a fault, with its line.
std::string ScoreFault(const std::string& text) {
    std::istringstream in(text);
    try {
        ReadScore(in);
    } catch (const ScoreError& error) {
        return std::to_string(error.line) + ": " + error.what();
    }
    return "no fault";
}

std::string Bytes(std::initializer_list<int> bytes) {
    std::string text;
    for (int b : bytes) text += char(b);
    return text;
}

}  // namespace

// ---- What the game's loader makes of the written file
// --------------------------------------------

// The loader's stream with every note-off moved after the other messages of its tick: the worst
// order an unstable merge could leave.
TMidiFile OffsLast(const TMidiFile& midi) {
    struct Timed {
        uint32_t tick;
        bool off;
        uint32_t message;
    };
    std::vector<Timed> timed;
    uint32_t tick = 0;
    for (const TMidiStreamEvent& event : midi.Events) {
        tick += event.Delta;
        uint32_t status = event.Message & 0xF0;
        bool off = status == 0x80 || (status == 0x90 && (event.Message >> 16 & 0x7F) == 0);
        timed.push_back({tick, off, event.Message});
    }
    std::stable_sort(timed.begin(), timed.end(), [](const Timed& a, const Timed& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.off < b.off;
    });
    TMidiFile worst{};
    uint32_t last = 0;
    for (const Timed& event : timed) {
        worst.Events.push_back({event.tick - last, 0, event.message});
        last = event.tick;
    }
    return worst;
}

// Each written note as the stream the real loader makes of the file sounds it: struck at its start
// and released at its end, or a tick before where its key is struck again on its channel (at the
// slowest pace a hundredth of a second). Where a part repeats a key across a note boundary, the
// loader's order at equal ticks would otherwise let the note-off silence the new note: each case
// but the tie loses its note that way when written without the early release. They hold in the
// worst order too.
TEST(SongStream, EveryNoteSoundsItsWrittenLength) {
    // Every part busy, so that the loader's sort has many events to order at each tick.
    const std::string melody = " M C5/4 D5/4 F5/4 G5/4\n";
    const std::string counter = " C F4/8 A4/8 C5/8 A4/8 F4/8 A4/8 C5/8 D5/8\n";
    const std::string bass = " B F2/4 C3/4 A2/4 C3/4\n";
    const std::string drums = " D H.H.H.H.H.H.H.H. K.......K....... ....S.......S...\n";
    // Four bars of the same parts: the repeat comes at every bar line.
    auto fourBars = [](const std::string& parts) {
        std::string bars;
        for (int bar = 1; bar <= 4; ++bar) bars += "bar " + std::to_string(bar) + "\n" + parts;
        return bars;
    };
    struct Case {
        const char* what;
        std::string bars;
        StreamNote heard;  // the note the case is about, as it must sound (velocity aside)
    };
    const Case cases[] = {
        {"the melody repeats a key across the bar line",
         fourBars(" M A5/2 F5/4 A5/4\n" + counter + bass + drums),
         {0, 81, 0, 1152, 1344}},
        {"the countermelody repeats a key across the bar line",
         fourBars(melody + " C D5/4 F4/4 A4/4 D5/4\n" + bass + drums),
         {1, 74, 0, 384, 480}},
        {"the bass repeats a key across the bar line",
         fourBars(melody + counter + " B C3/4 F2/4 A2/4 C3/4\n" + drums),
         {2, 48, 0, 1152, 1248}},
        {"the drums repeat a hit across the bar line",
         fourBars(melody + counter + bass +
                  " D H.H.H.H.H.H.H.H. K.......K....... S...S.......S.SS\n"),
         {9, 37, 0, 744, 767}},
        {"the melody repeats a key within the bar",
         "bar 1\n M A5/8 A5/8 A5/4 A5/2\n" + counter + bass + drums,
         {0, 81, 0, 48, 95}},
        {"a tie across the bar line sounds as one note",
         "bar 1\n M C5/4 D5/4 A5/2~\n" + counter + bass + drums + "bar 2\n M A5/2 F5/2\n" +
             counter + bass + drums,
         {0, 81, 0, 192, 576}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Score score = ReadBandScore(c.bars);
        std::string file = MidiFile(score);
        TMidiFile loaded =
            LoadMidiFile(reinterpret_cast<const uint8_t*>(file.data()), uint32_t(file.size()));
        for (const TMidiFile& midi : {loaded, OffsLast(loaded)}) {
            std::vector<StreamNote> stream = StreamNotes(midi);
            size_t written = 0;
            for (const Track& track : score.tracks) {
                for (const Note& note : track.notes) {
                    ++written;
                    auto heard =
                        std::find_if(stream.begin(), stream.end(), [&](const StreamNote& s) {
                            return s.channel == track.channel && s.key == note.key &&
                                   s.start == note.start;
                        });
                    ASSERT_NE(heard, stream.end()) << track.name << " " << KeyName(note.key)
                                                   << " at " << note.start << " is never struck";
                    EXPECT_GE(heard->end, note.end - 1) << track.name << " " << KeyName(note.key)
                                                        << " at " << note.start << " is cut short";
                    EXPECT_LE(heard->end, note.end) << track.name << " " << KeyName(note.key);
                }
            }
            EXPECT_EQ(stream.size(), written);
            auto heard = std::find_if(stream.begin(), stream.end(), [&](const StreamNote& s) {
                return s.channel == c.heard.channel && s.key == c.heard.key &&
                       s.start == c.heard.start && s.end == c.heard.end;
            });
            EXPECT_NE(heard, stream.end());
            EXPECT_TRUE(CutNotes(score, stream).empty());
        }
    }
}

// The stream read as the synthesiser plays it, so that a note silenced by the order of messages at
// one tick shows as a note that sounds for no time.
TEST(SongStream, ReadsNotesAsTheSynthesiserSoundsThem) {
    auto on = [](uint32_t key, uint32_t velocity = 100, uint32_t channel = 0) {
        return 0x90u | channel | key << 8 | velocity << 16;
    };
    auto off = [](uint32_t key, uint32_t channel = 0) {
        return 0x80u | channel | key << 8 | 64u << 16;
    };
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, uint32_t>> events;  // delta, message
        std::vector<StreamNote> notes;
    };
    const Case cases[] = {
        {"released, then struck again at the same tick",
         {{0, on(60)}, {96, off(60)}, {0, on(60)}, {96, off(60)}},
         {{0, 60, 100, 0, 96}, {0, 60, 100, 96, 192}}},
        {"struck again, then released at the same tick: the new note is cut",
         {{0, on(60)}, {96, on(60)}, {0, off(60)}, {96, off(60)}},
         {{0, 60, 100, 0, 96}, {0, 60, 100, 96, 96}}},
        {"a note-on of velocity 0 releases", {{0, on(60)}, {48, on(60, 0)}}, {{0, 60, 100, 0, 48}}},
        {"the same key on another channel is another note",
         {{0, on(60)}, {0, on(60, 90, 1)}, {48, off(60)}, {48, off(60, 1)}},
         {{0, 60, 100, 0, 48}, {1, 60, 90, 0, 96}}},
        {"a program change's delta counts",
         {{0, on(60)}, {96, 0xC0u | 26u << 8}, {0, off(60)}},
         {{0, 60, 100, 0, 96}}},
        {"a note-off with nothing sounding is passed over",
         {{0, off(60)}, {10, on(62)}, {10, off(62)}},
         {{0, 62, 100, 10, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMidiFile midi{};
        for (auto [delta, message] : c.events) midi.Events.push_back({delta, 0, message});
        EXPECT_EQ(StreamNotes(midi), c.notes);
    }
}

TEST(SongStream, PlacesCutNotesInTheScore) {
    Score score = ReadBandScore("bar 1\n M C5/1\nbar 2\n M C5/1\n");
    std::vector<StreamNote> stream = {
        {0, 72, 60, 0, 384}, {0, 72, 60, 480, 480}, {5, 40, 60, 600, 600}};
    std::vector<CutNote> cut = CutNotes(score, stream);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].bar, 2);
    EXPECT_EQ(cut[0].beat, 2);
    EXPECT_EQ(cut[0].part, "Melody");
    EXPECT_EQ(cut[0].key, 72);
    EXPECT_EQ(cut[1].part, "channel 6");
}

// ---- The file's form: pan and section markers
// ----------------------------------------------------

TEST(SongFile, PansATrackAfterItsBankSelectAndMarksEachSection) {
    Score score = ReadBandScore(
        "section \"Theme\"\nbar 1\n M C5/1\nbar 2\n M D5/1\n"
        "section \"Bridge B\"\nbar 3\n M E5/1\n C C4/1\n");
    std::string file = MidiFile(score);
    // The first track: timing, a marker at tick 0 and at bar 3 (768 ticks on), and its end at the
    // last bar line (384 ticks later).
    std::string timing = Bytes({0xFF, 0x51, 3, 0x07, 0xA1, 0x20}) + Bytes({0, 0xFF, 0x06, 5}) +
                         "Theme" + Bytes({0x86, 0x00, 0xFF, 0x06, 8}) + "Bridge B" +
                         Bytes({0x83, 0x00, 0xFF, 0x2F, 0});
    EXPECT_NE(file.find(timing), std::string::npos);
    // Name, bank select, pan, program: the countermelody at 36, the others without a pan.
    EXPECT_NE(file.find("Countermelody" + Bytes({0, 0xB1, 0, 0, 0, 0xB1, 10, 36, 0, 0xC1, 26})),
              std::string::npos);
    EXPECT_NE(file.find("Melody" + Bytes({0, 0xB0, 0, 0, 0, 0xC0, 26})), std::string::npos);
    EXPECT_EQ(score.sections.size(), 2u);
    EXPECT_EQ(score.sections[1].bar, 3);
}

TEST(SongScore, RefusesMalformedSectionsAndPans) {
    const std::string track = "track M \"Melody\" channel 0\n";
    struct Case {
        std::string text, fault;
    };
    const Case cases[] = {
        {track + "section Theme\nbar 1\n",
         "2: a section takes one quoted name, e.g. section \"Bridge\""},
        {track + "section \"\"\nbar 1\n",
         "2: a section's name is 1 to 32 printable ASCII characters"},
        {track + "section \"" + std::string(33, 'x') + "\"\nbar 1\n",
         "2: a section's name is 1 to 32 printable ASCII characters"},
        {track + "section \"Caf\xc3\xa9\"\nbar 1\n",
         "2: a section's name is 1 to 32 printable ASCII characters"},
        {track + "section \"A\"\nsection \"B\"\nbar 1\n", "3: section \"A\" (line 2) has no bars"},
        {track + "section \"A\"\nbar 1\nsection \"A\"\nbar 2\n", "4: two sections named \"A\""},
        {track + "bar 1\nsection \"B\"\nbar 2\n",
         "3: the first bar starts no section; name one before bar 1"},
        {track + "section \"A\"\nbar 1\nsection \"B\"\n", "4: section \"B\" has no bars"},
        {"track M \"Melody\" channel 0 pan 128\nbar 1\n",
         "1: pan must be a whole number from 0 to 127, got '128'"},
    };
    for (const Case& c : cases) EXPECT_EQ(ScoreFault(c.text), c.fault) << c.text;
}

// ---- The figures
// ---------------------------------------------------------------------------------

TEST(SongFigures, CountsBarsHeardAgainInEveryPartAndInTheMelody) {
    struct Case {
        const char* what;
        const char* bars;
        std::vector<std::pair<int, int>> repeated, melody;
    };
    const Case cases[] = {
        {"both parts again, louder and with other drums",
         "bar 1\n M C5/2 D5/2\n B F2/1\n D K...\n"
         "bar 2\n M C5/2! D5/2!\n B F2/1\n D KKKK\n",
         {{2, 1}},
         {{2, 1}}},
        {"the melody again over another bass",
         "bar 1\n M C5/2 D5/2\n B F2/1\nbar 2\n M C5/2 D5/2\n B G2/1\n",
         {},
         {{2, 1}}},
        {"the same keys at other times",
         "bar 1\n M C5/2 D5/2\n B F2/1\nbar 2\n M C5/4. D5/8 r/2\n B F2/1\n",
         {},
         {}},
        {"a note held over the bar line is not struck again",
         "bar 1\n M C5/1~\n B F2/1\nbar 2\n M C5/1\n B F2/1\nbar 3\n M C5/1\n B F2/1\n",
         {{3, 1}},
         {{3, 1}}},
        {"each bar against every earlier one",
         "bar 1\n M C5/1\nbar 2\n M D5/1\nbar 3\n M D5/1\nbar 4\n M C5/1\n",
         {{3, 2}, {4, 1}},
         {{3, 2}, {4, 1}}},
        {"the same tune a tone higher is not heard again",
         "bar 1\n M C5/2 D5/2\nbar 2\n M D5/2 E5/2\n",
         {},
         {}},
        {"a bar of rest is heard again as well",
         "bar 1\n M C5/1\n B F2/1\nbar 2\n B G2/1\nbar 3\n B A2/1\n",
         {},
         {{3, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SongFigures figures = MeasureSong(ReadScoreText(c.bars));
        EXPECT_EQ(figures.repeatedBars, c.repeated);
        EXPECT_EQ(figures.melodyRepeats, c.melody);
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

// A hi-hat groove, a ride groove and a fill, over bars of 16 steps.
const char* const kHats = "H.H.H.H.H.H.H.H. K.......K....... ....S.......S...";
const char* const kHatsPush = "H.H.H.H.H.H.H.H. K.......K.....K. ....S.......S...";
const char* const kRide = "....H.......H... K..K......K..... ..S.....S.....S.";
const char* const kFill = "H.H.H.H......... K.......K....... ....S.....SSSSSS";

std::string DrumBars(const std::vector<std::string>& grids, int sectionEvery = 0) {
    std::string text;
    for (size_t i = 0; i < grids.size(); ++i) {
        if (sectionEvery && i % size_t(sectionEvery) == 0)
            text += "section \"S" + std::to_string(i + 1) + "\"\n";
        text += "bar " + std::to_string(i + 1) + "\n D " + grids[i] + "\n";
    }
    return text;
}

TEST(SongFigures, FindsTheDrumGroovesPlayedFourBarsOrMore) {
    struct Case {
        const char* what;
        std::vector<std::string> bars;
        std::vector<std::vector<int>> grooves;  // the bars of each, most played first
    };
    const Case cases[] = {
        {"four bars make a groove", {kHats, kHats, kHats, kHats}, {{1, 2, 3, 4}}},
        {"three do not", {kHats, kHats, kHats}, {}},
        {"a kick moved is a variation of the groove",
         {kHats, kHatsPush, kHats, kHatsPush},
         {{1, 2, 3, 4}}},
        {"a crash on the downbeat is the same groove",
         {std::string("C............... ") + kHats, kHats, kHats, kHats},
         {{1, 2, 3, 4}}},
        {"two grooves, the more played first",
         {kRide, kRide, kRide, kRide, kHats, kHats, kHats, kHats, kHats},
         {{5, 6, 7, 8, 9}, {1, 2, 3, 4}}},
        {"bars without drums play no groove", {"....", "....", "....", "...."}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SongFigures figures = MeasureSong(ReadScoreText(DrumBars(c.bars)));
        std::vector<std::vector<int>> grooves;
        for (const Groove& groove : figures.grooves) grooves.push_back(groove.bars);
        EXPECT_EQ(grooves, c.grooves);
    }
    SongFigures two = MeasureSong(
        ReadScoreText(DrumBars({kRide, kRide, kRide, kRide, kHats, kHats, kHats, kHats})));
    ASSERT_EQ(two.grooves.size(), 2u);
    EXPECT_EQ(two.grooves[0].hits, 8);
    EXPECT_EQ(two.grooves[0].closest, 14);
}

// The bar before each section, the song's last for the first, is where a fill leads in; it is not
// counted into a groove, and it is a fill when its drums are far from every groove's.
TEST(SongFigures, FindsAFillIntoEachSection) {
    SongFigures figures = MeasureSong(ReadScoreText(
        DrumBars({kHats, kHats, kHats, kHats, kFill, kRide, kRide, kRide, kRide, kHatsPush}, 5)));
    ASSERT_EQ(figures.grooves.size(), 2u);
    EXPECT_EQ(figures.grooves[0].bars, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(figures.grooves[1].bars, (std::vector<int>{6, 7, 8, 9}));
    ASSERT_EQ(figures.fills.size(), 2u);
    EXPECT_EQ(figures.fills[0].section, "S1");
    EXPECT_EQ(figures.fills[0].bar, 10);
    EXPECT_EQ(figures.fills[0].apart, 1);  // the groove with a kick added: no fill
    EXPECT_FALSE(figures.fills[0].IsFill());
    EXPECT_EQ(figures.fills[1].section, "S6");
    EXPECT_EQ(figures.fills[1].bar, 5);
    EXPECT_EQ(figures.fills[1].hits, 13);
    EXPECT_EQ(figures.fills[1].apart, 9);
    EXPECT_TRUE(figures.fills[1].IsFill());

    // A bar of silence is far from every groove, but no fill.
    SongFigures stop =
        MeasureSong(ReadScoreText(DrumBars({kHats, kHats, kHats, kHats, "...."}, 5)));
    ASSERT_EQ(stop.fills.size(), 1u);
    EXPECT_EQ(stop.fills[0].apart, 12);
    EXPECT_FALSE(stop.fills[0].IsFill());
}

// Power through the velocity curve, (velocity / 127)^4, over the time each note sounds: a velocity
// halved is 12 dB down, a part sounding half the time 3 dB down, two parts together 3 dB up.
TEST(SongFigures, EstimatesEachSectionsLevelFromItsNotes) {
    Score score = ReadScoreText(
        "track L \"Loud\" channel 3 velocity 117 gate 100\n"
        "section \"Full\"\nbar 1\n L C5/1\nbar 2\n L C5/1\n"
        "section \"Half velocity\"\nbar 3\n M C5/1\n"
        "section \"Half time\"\nbar 4\n L C5/2 r/2\n"
        "section \"Two parts\"\nbar 5\n L C5/1\n B C3/1\n");
    // A whole note on the downbeat is lifted by 10: the loud part plays at 127, the others at 70.
    SongFigures figures = MeasureSong(score);
    ASSERT_EQ(figures.sectionLevels.size(), 4u);
    EXPECT_EQ(figures.sectionLevels[0].name, "Full");
    EXPECT_EQ(figures.sectionLevels[0].bars, 2);
    EXPECT_NEAR(figures.sectionLevels[0].db, 0, 1e-9);
    EXPECT_NEAR(figures.sectionLevels[1].db, 40 * std::log10(70.0 / 127), 1e-9);
    EXPECT_NEAR(figures.sectionLevels[2].db, 10 * std::log10(0.5), 1e-9);
    EXPECT_NEAR(figures.sectionLevels[3].db, 10 * std::log10(1 + std::pow(70.0 / 127, 4)), 1e-9);
    EXPECT_NEAR(figures.LevelRange(), figures.sectionLevels[3].db - figures.sectionLevels[1].db,
                1e-9);
}

TEST(SongFigures, FindsTracksThatEndOffTheLastBarLine) {
    SongFigures figures = MeasureSong(ReadScoreText("bar 1\n M C5/1\n B C3/2 r/2\n D K...\n"));
    EXPECT_EQ(figures.ticks, 384);
    EXPECT_EQ(figures.raggedEnds,
              (std::vector<std::pair<std::string, long>>{{"Bass", 192}, {"Drums", 96}}));
}
