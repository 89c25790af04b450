/*
 * Runs TAudio against the fake platform, which logs the calls it receives, and compares that log
 * with Position, Elapsed and Program. The AudioTest fixture hands each test an opened device and
 * an empty log; tests that need another way of opening reset the fake and open again. The tests on
 * GameFixture then check how the game's creation and destruction drive the same output.
 */
#include "audio/audio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/song_data.h"
#include "platform/fake/fake.h"
#include "tests/support/game_fixture.h"

namespace {

class AudioTest : public ::testing::Test {
protected:
    // Clearing comes last, so the midiOutOpen and midiOutReset logged by Open don't count in a
    // test's own expectations.
    void SetUp() override {
        fake::Reset();
        audio.Open();
        fake::ClearCalls();
    }
    // Loads a stream of (delta, message) events.
    void LoadStream(std::vector<TMidiStreamEvent> events) {
        TMidiFile file{96, std::move(events)};
        audio.Load(file);
    }
    TAudio audio{};
};

}  // namespace

TEST_F(AudioTest, OpenOpensTheMapperWithoutCallbackThenResetsIt) {
    fake::Reset();
    TAudio fresh{};
    // A nonzero start, so that the 0 expected below can only come from Open.
    fresh.Program = 7;
    fresh.Open();

    ASSERT_NE(fresh.Device, nullptr);
    EXPECT_EQ(fresh.Program, 0);
    const auto& calls = fake::Calls();
    ASSERT_EQ(fake::CallNames(), (std::vector<std::string>{"midiOutOpen", "midiOutReset"}));
    EXPECT_EQ(calls[0].Ints, (std::vector<int64_t>{MIDI_MAPPER, 0, 0, CALLBACK_NULL}));
    EXPECT_EQ(calls[1].Ints[0], reinterpret_cast<intptr_t>(fresh.Device));
}

TEST_F(AudioTest, CloseClosesAnOpenDeviceAndKeepsItsHandle) {
    HMIDIOUT device = audio.Device;
    audio.Close();
    // The handle outlives the close, so a non-null Device doesn't prove that the output is still
    // open.
    EXPECT_EQ(audio.Device, device);
    ASSERT_EQ(fake::CallNames(), (std::vector<std::string>{"midiOutClose"}));
    EXPECT_EQ(fake::Calls()[0].Ints[0], reinterpret_cast<intptr_t>(device));
}

TEST_F(AudioTest, WithoutADeviceTheGameRunsSilentAndCloseMakesNoCall) {
    fake::Reset();
    fake::FailMidiOpen(MMSYSERR_NODRIVER);
    TAudio silent{};
    silent.Open();
    EXPECT_EQ(silent.Device, nullptr);

    silent.PlayNote(123, 60, 80);
    EXPECT_TRUE(fake::MidiMessages().empty());
    // Drops whatever the failed Open logged, so the last check concerns Close alone.
    fake::ClearCalls();
    silent.Close();
    EXPECT_TRUE(fake::Calls().empty());
}

TEST_F(AudioTest, AdvanceSendsWhatHasFallenDueAndStartsAgainAfterTheLastEvent) {
    // Messages are packed with the status in the low byte, then note, then velocity: 0x643C90 is
    // note-on, channel 0, note 60, velocity 100. A delta counts from the event before, so these
    // fall due at ticks 0, 10 and 15.
    LoadStream({{0, 0, 0x643C90}, {10, 0, 0x643E90}, {5, 0, 0x644090}});
    struct Step {
        int32_t ticks;
        std::vector<uint32_t> sent;
        int32_t elapsed;
        int32_t position;
    };
    // Ticks beyond an event carry over: in the last step 25 pays for the deltas 10 and 5 and
    // leaves 10 in Elapsed. The song restarts only on the following call.
    const Step steps[] = {
        {9, {0x643C90}, 9, 1},
        {1, {0x643E90}, 0, 2},
        {4, {}, 4, 2},
        {1, {0x644090}, 0, 3},
        {7, {0x643C90}, 0, 1},  // the song starts again, and this call's ticks are dropped
        {25, {0x643E90, 0x644090}, 10, 3},
    };
    // The fake's message list grows over the whole test, so each step compares only the tail added
    // since the one before.
    size_t sentBefore = 0;
    for (const Step& step : steps) {
        audio.Advance(step.ticks);
        std::vector<uint32_t> all = fake::MidiMessages();
        std::vector<uint32_t> sent(all.begin() + sentBefore, all.end());
        sentBefore = all.size();
        EXPECT_EQ(sent, step.sent) << "Advance(" << step.ticks << ")";
        EXPECT_EQ(audio.Elapsed, step.elapsed) << "Advance(" << step.ticks << ")";
        EXPECT_EQ(audio.Position, step.position) << "Advance(" << step.ticks << ")";
    }
}

TEST_F(AudioTest, AdvanceOnAnEmptyStreamDoesNothing) {
    audio.Position = 3;
    audio.Elapsed = 4;
    audio.Advance(50);
    EXPECT_TRUE(fake::Calls().empty());
    EXPECT_EQ(audio.Position, 3);
    EXPECT_EQ(audio.Elapsed, 4);
}

TEST_F(AudioTest, ProgramFollowsTheStreamsProgramChangesAcrossTheLoop) {
    // 0x05C0 selects program 5 on channel 0. The pitch bend 0x4000E0 leaves it alone, while 0x7FC3
    // sets Program to 127 although it is addressed to channel 3.
    LoadStream({{0, 0, 0x05C0}, {1, 0, 0x4000E0}, {1, 0, 0x7FC3}, {1, 0, 0x643C90}});
    const std::pair<int32_t, uint8_t> steps[] = {{0, 5}, {1, 5}, {1, 127}, {1, 127}};
    for (auto [ticks, program] : steps) {
        audio.Advance(ticks);
        EXPECT_EQ(audio.Program, program) << "at position " << audio.Position;
    }
    audio.Advance(0);  // back to the head, which sets program 5 again
    EXPECT_EQ(audio.Program, 5);
}

TEST_F(AudioTest, PlayNoteSwapsChannelZerosProgramAroundTheNoteOnlyWhenItDiffers) {
    struct Case {
        uint8_t program;
        std::vector<uint32_t> sent;
    };
    // With program 26 playing, 0x7BC0 selects 123, the note follows and 0x1AC0 puts 26 back; with
    // 123 already set, the note goes out alone.
    const Case cases[] = {
        {26, {0x7BC0, 0x503C90, 0x1AC0}},
        {123, {0x503C90}},
    };
    for (const Case& c : cases) {
        fake::Reset();
        audio.Open();
        audio.Program = c.program;
        audio.Position = 2;
        audio.Elapsed = 7;
        audio.PlayNote(123, 60, 80);
        EXPECT_EQ(fake::MidiMessages(), c.sent) << "program " << int(c.program);
        EXPECT_EQ(audio.Program, c.program);
        EXPECT_EQ(audio.Position, 2);
        EXPECT_EQ(audio.Elapsed, 7);
    }
}

TEST_F(AudioTest, LoadCopiesTheStreamRewindsAndSendsNothing) {
    LoadStream({{0, 0, 0x643C90}, {10, 0, 0x643E90}});
    // Leaves Position at 2 and Elapsed at 5, so the zeros checked after Load show a real rewind.
    audio.Advance(15);
    audio.Program = 26;
    fake::Reset();

    TMidiFile next{96, {{0, 0, 0x05C0}, {0, 0, 0x644090}, {3, 0, 0x403C80}}};
    audio.Load(next);
    // Emptying the source shows that Load took its own copy: the Advance below still finds the
    // events.
    next.Events.clear();
    EXPECT_TRUE(fake::Calls().empty());
    EXPECT_EQ(audio.Program, 26);
    EXPECT_EQ(audio.Position, 0);
    EXPECT_EQ(audio.Elapsed, 0);

    // The first Advance(0) sends the head's delta-0 events and no other.
    audio.Advance(0);
    EXPECT_EQ(fake::Calls().size(), 2u);
    EXPECT_EQ(audio.Position, 2);
}

using GameAudioTest = GameFixture;

TEST_F(GameAudioTest, CreatingTheGameOpensTheOutputAndLoadsTheSong) {
    TMidiFile song = LoadMidiFile(SongData, SongSize);
    // An empty song would let the loop below pass without comparing anything.
    ASSERT_FALSE(song.Events.empty());
    ASSERT_EQ(Game->Audio.Events.size(), song.Events.size());
    for (size_t i = 0; i < song.Events.size(); ++i) {
        ASSERT_EQ(Game->Audio.Events[i].Delta, song.Events[i].Delta) << i;
        ASSERT_EQ(Game->Audio.Events[i].Message, song.Events[i].Message) << i;
    }
    EXPECT_NE(Game->Audio.Device, nullptr);
    EXPECT_EQ(Game->Audio.Position, 0);
    EXPECT_EQ(fake::CountCalls("midiOutOpen"), 1u);
    EXPECT_EQ(fake::CountCalls("midiOutReset"), 1u);
    EXPECT_TRUE(fake::MidiMessages().empty());
}

TEST_F(GameAudioTest, DestroyingTheGameClosesTheOutputFirst) {
    fake::ClearCalls();
    delete Game;
    // The global must not keep pointing at the deleted game.
    Game = nullptr;
    ASSERT_FALSE(fake::Calls().empty());
    EXPECT_EQ(fake::Calls().front().Name, "midiOutClose");
    EXPECT_EQ(fake::CountCalls("midiOutClose"), 1u);
}
