/*
 * Builds small Standard MIDI Files byte by byte and checks the event stream that LoadMidiFile
 * makes of them. Cat, Header, Track and File assemble the input, and Track can state a false
 * length for the damaged files. Stream runs the loader and reduces its events to Sent pairs of
 * delta and packed message, which are compared as whole lists, so an extra, missing or reordered
 * event fails the test. ReadVarLen and SortTrackEvents are also tested on their own, with no file
 * around them.
 */
#include "audio/midi_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The 16-bit fields go high byte first, as the format stores them: a division of 96 becomes 0x00,
// 0x60. The count is written as given and need not match the tracks that follow, so a case can
// announce 0xFFFF tracks and supply one.
Bytes Header(uint16_t trackCount, uint16_t division = 96) {
    return {'M',
            'T',
            'h',
            'd',
            0,
            0,
            0,
            6,
            0,
            1,
            uint8_t(trackCount >> 8),
            uint8_t(trackCount),
            uint8_t(division >> 8),
            uint8_t(division)};
}

// A track chunk whose header states `length` (the body's own size unless given).
Bytes Track(const Bytes& body, int64_t length = -1) {
    // A negative `length` means the real size, which leaves 0 and up free to be stated on purpose.
    // A body of 7 bytes with `length` 8 puts 0, 0, 0, 8 in the header and ends one byte short of
    // it.
    uint32_t stated = length < 0 ? uint32_t(body.size()) : uint32_t(length);
    Bytes chunk = {'M',
                   'T',
                   'r',
                   'k',
                   uint8_t(stated >> 24),
                   uint8_t(stated >> 16),
                   uint8_t(stated >> 8),
                   uint8_t(stated)};
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

// Takes the track count and the chunk lengths from the data, so they agree. Cases that need a
// wrong count or length call Header and Track themselves.
Bytes File(const std::vector<Bytes>& tracks) {
    Bytes file = Header(uint16_t(tracks.size()));
    for (const Bytes& track : tracks) file = Cat({file, Track(track)});
    return file;
}

// Message has the status in its low byte and the data bytes above it: 0x90, 0x3C, 0x64 reads as
// 0x643C90.
struct Sent {
    uint32_t Delta;
    uint32_t Message;
    bool operator==(const Sent&) const = default;
};

// GoogleTest picks this up to print a mismatch readably. std::dec restores the stream, or the next
// Delta in the list would print in hex.
std::ostream& operator<<(std::ostream& out, const Sent& sent) {
    return out << "{" << sent.Delta << ", 0x" << std::hex << sent.Message << std::dec << "}";
}

std::vector<Sent> Stream(const Bytes& file) {
    // For the empty file data() may be null, so the loader has to go by the size of 0.
    TMidiFile midi = LoadMidiFile(file.data(), uint32_t(file.size()));
    std::vector<Sent> sent;
    for (const TMidiStreamEvent& event : midi.Events) {
        // Sent has no Reserved, so it is checked here, before it is dropped.
        EXPECT_EQ(event.Reserved, 0u);
        sent.push_back({event.Delta, event.Message});
    }
    return sent;
}

const Bytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};
// Meta events only, so this track adds nothing to an expected stream.
const Bytes kTempoTrack = {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08, 0x00, 0xFF,
                           0x51, 0x03, 0x08, 0xB8, 0x24, 0x00, 0xFF, 0x2F, 0x00};

}  // namespace

// The events lie at ticks 0, 48, 72 and 96, hence the deltas 0, 48, 24 and 24. The bank select
// stands before its track's change to 26 and still has program 0, so the stream returns to 0x00C0
// for it. The drums also have program 0 and need no change. The note-off at 96 needs 26 again: the
// inserted 0x1AC0 takes the delta of 24 and leaves the note-off 0.
TEST(LoadMidiFile, MergesTracksWithChannelZeroProgramChangesWhereTheProgramChanges) {
    // A tempo track; a melody whose bank select comes before its program change (26); drums on
    // channel 9 with program 0. Track program changes never reach the stream themselves.
    Bytes melody = Cat({{0x00, 0xB0, 0x00, 0x00, 0x00, 0xC0, 0x1A, 0x00, 0x90, 0x3C, 0x64},
                        {0x60, 0x80, 0x3C, 0x40},
                        kEndOfTrack});
    Bytes drums =
        Cat({{0x00, 0xC9, 0x00, 0x30, 0x99, 0x24, 0x64, 0x18, 0x89, 0x24, 0x40}, kEndOfTrack});
    Bytes file = File({kTempoTrack, melody, drums});

    EXPECT_EQ(LoadMidiFile(file.data(), uint32_t(file.size())).Division, 96);
    // The sort puts the tick-0 note-on before the bank select.
    EXPECT_EQ(Stream(file), (std::vector<Sent>{{0, 0x1AC0},
                                               {0, 0x643C90},
                                               {0, 0x00C0},
                                               {0, 0x0000B0},
                                               {48, 0x642499},
                                               {24, 0x402489},
                                               {24, 0x1AC0},
                                               {0, 0x403C80}}));
}

TEST(LoadMidiFile, DecodesEventsByTheirStatus) {
    Bytes meta200 = {0x00, 0xFF, 0x01, 0x81, 0x48};
    meta200.resize(meta200.size() + 200, 0x90);  // bytes that would decode if not skipped
    struct Case {
        std::string name;
        Bytes body;
        std::vector<Sent> expected;
    };
    // Only the case about skipped events has an end of track; the other bodies end with their
    // chunk length. In that case the skipped events' deltas of 0 and 7 and the note's own 3 add up
    // to 10, while the 384 ticks before the end of track produce nothing.
    const Case cases[] = {
        {"no program change in front of program 0", {0x00, 0x90, 0x3C, 0x64}, {{0, 0x643C90}}},
        {"program change carries the first event's delta",
         {0x00, 0xC3, 0x05, 0x0A, 0x93, 0x3C, 0x64, 0x05, 0x83, 0x3C, 0x40},
         {{10, 0x05C0}, {0, 0x643C93}, {5, 0x403C83}}},
        {"running status",
         {0x00, 0x90, 0x3C, 0x64, 0x01, 0x3E, 0x64},
         {{0, 0x643C90}, {1, 0x643E90}}},
        {"200-byte meta skipped whole", Cat({meta200, {0x05, 0x90, 0x3C, 0x64}}), {{5, 0x643C90}}},
        {"system exclusive skipped, running status kept",
         {0x00, 0x90, 0x3C, 0x64, 0x01, 0xF0, 0x03, 0x7E, 0x7F, 0xF7, 0x00, 0x3E, 0x64},
         {{0, 0x643C90}, {1, 0x643E90}}},
        {"channel pressure one data byte, pitch bend two",
         {0x00, 0xD2, 0x30, 0x01, 0xE2, 0x00, 0x40},
         {{0, 0x30D2}, {1, 0x4000E2}}},
        {"skipped events' deltas still count, end of track does not",
         {0x00, 0xFF, 0x06, 0x01, 0x41, 0x07, 0xF4, 0x03, 0x90, 0x3C, 0x64, 0x83, 0x00, 0xFF, 0x2F,
          0x00},
         {{10, 0x643C90}}},
        {"data byte with no running status passed over",
         {0x00, 0x3C, 0x00, 0x90, 0x3C, 0x64},
         {{0, 0x643C90}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Stream(File({c.body})), c.expected);
    }
}

TEST(SortTrackEvents, LeavesEqualTicksInTheQuicksortsOrder) {
    struct Case {
        std::vector<uint32_t> ticks;  // of events a, b, c, ... in merged order
        std::string expected;
    };
    // The sort is not stable, and the order it gives equal ticks can be heard in the stream, so it
    // is pinned here: two events at tick 0 come out swapped. Replacing it with std::stable_sort
    // would give "ab" and fail.
    const Case cases[] = {
        {{0, 0}, "ba"},           {{0, 0, 0}, "cba"},
        {{0, 0, 0, 0}, "cdab"},   {{0, 16, 16, 32}, "acbd"},
        {{10, 0, 10, 0}, "dbac"}, {{30, 20, 10, 0, 40}, "dcbae"},
    };
    for (const Case& c : cases) {
        TTrack events;
        for (size_t i = 0; i < c.ticks.size(); ++i)
            events.push_back({c.ticks[i], uint32_t('a' + i), 0});
        // The second argument is the index of the last event, not the count.
        SortTrackEvents(events, int32_t(events.size()) - 1);
        std::string order;
        for (const TTrackEvent& event : events) order += char(event.Message);
        EXPECT_EQ(order, c.expected) << "ticks of case " << c.expected;
    }
}

TEST(ReadVarLen, ReadsAtMostFourBytes) {
    struct Case {
        Bytes bytes;
        uint32_t value;
        uint32_t position;
    };
    // Each byte adds its low 7 bits, and a set top bit asks for another byte: 0x81, 0x48 is 1 *
    // 128 + 72 = 200. The position shows how many bytes were used, which decides where the next
    // read starts.
    const Case cases[] = {
        {{0x00}, 0, 1},
        {{0x7F, 0x7F}, 127, 1},
        {{0x81, 0x48}, 200, 2},
        {{0xFF, 0xFF, 0xFF, 0x7F}, 0x0FFFFFFF, 4},
        {{0x81, 0x80, 0x80, 0x80, 0x05}, 0x00200000, 4},  // the fifth byte is left
        {{0x81}, 128, 1},                                 // cut off: the missing byte reads 0
    };
    for (const Case& c : cases) {
        TStreamHelper reader(c.bytes.data(), uint32_t(c.bytes.size()));
        EXPECT_EQ(ReadVarLen(reader), c.value);
        EXPECT_EQ(reader.Position, c.position);
    }
}

TEST(LoadMidiFile, KeepsToTheChunkLengthsAndTheEndOfTheBlock) {
    const Bytes note = {0x00, 0x90, 0x3C, 0x64};
    const Bytes noteOff = {0x10, 0x80, 0x3C, 0x40};
    struct Case {
        std::string name;
        Bytes file;
        std::vector<Sent> expected;
    };
    // A wrong length or count may cost the damaged event but not its neighbours. In the cut-off
    // case the chunk states 8 bytes and holds 7: the first note is whole and stays, the second
    // lacks its last data byte and goes.
    const Case cases[] = {
        {"no tracks", Header(0), {}},
        {"meta-only and empty tracks dropped",
         Cat({Header(3), Track(kTempoTrack), Track({}), Track(note)}),
         {{0, 0x643C90}}},
        {"events overrunning the stated length do not derail the next track",
         Cat({Header(2), Track({0x00, 0x91, 0x3C}, 3), Track(note)}),
         {{0, 0x643C90}}},
        {"a stated length past the end of the block keeps the complete events",
         Cat({Header(2), Track(Cat({note, noteOff}), 1000)}),
         {{0, 0x643C90}, {16, 0x403C80}}},
        {"an event cut off by the end of the block is dropped",
         Cat({Header(1), Track(Cat({note, {0x10, 0x80, 0x3C}}), 8)}),
         {{0, 0x643C90}}},
        {"more tracks announced than the block holds",
         Cat({Header(0xFFFF), Track(note)}),
         {{0, 0x643C90}}},
        {"a cut-off header", {'M', 'T', 'h', 'd', 0}, {}},
        {"nothing at all", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Stream(c.file), c.expected);
    }
}

TEST(LoadMidiFile, StoresTheDivisionWithoutTracks) {
    // The top bit is set, so a signed 16-bit Division would compare as negative and fail here.
    Bytes file = Header(0, 0xE728);  // an SMPTE division word, kept as read
    TMidiFile midi = LoadMidiFile(file.data(), uint32_t(file.size()));
    EXPECT_EQ(midi.Division, 0xE728);
    EXPECT_TRUE(midi.Events.empty());
}
