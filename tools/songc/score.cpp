/*
 * Turns the text of a score into a Score in a single pass, splitting each line into words and
 * acting on the first. Header lines settle timing, tracks and drum letters before bar 1; after
 * that a bar line moves the clock on and a track line writes one voice into the current bar.
 * Between lines the reader keeps the bar's start, voice counts, dynamics, defs, open ties and a
 * section waiting for its bar, so the order of lines matters. A fault throws ScoreError with its
 * line, and the last step refuses a tie or section left open.
 */
#include "tools/songc/score.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>
#include <utility>

namespace {

// Words that begin a directive, and so cannot name a track.
const char* const kDirectives[] = {"tempo", "division", "time",    "track",
                                   "drum",  "def",      "section", "bar"};

// What the accent and soft marks add or take away, in velocity steps.
constexpr int kAccentLift = 14;
constexpr int kSoftDrop = 20;
constexpr int kSoftHitDrop = 28;  // a drum's lower-case letter

// Dynamic marks on a pitched line, in velocity steps from the track's velocity (mp). A mark holds
// for the track, across bar lines, until the next one.
const std::map<std::string, int> kDynamics = {{"pp", -12}, {"p", -6}, {"mp", 0},
                                              {"mf", 6},   {"f", 12}, {"ff", 18}};

// The whole text has to be the number: from_chars stops at the first character it cannot use, so
// "12x" leaves end short, and empty text or a value too big for int comes back as an error. A
// minus sign is read, a plus sign or leading space is not. low and high are themselves allowed.
int ToInt(const std::string& text, int line, const std::string& what, int low, int high) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        throw ScoreError(line, what + " must be a whole number from " + std::to_string(low) +
                                   " to " + std::to_string(high) + ", got '" + text + "'");
    return value;
}

// Splits a line into words; "quoted text" is one word, a word starting with '#' ends the line.
std::vector<std::string> SplitWords(const std::string& text, int line) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[at]))) {
            ++at;
            continue;
        }
        if (text[at] == '#') break;
        if (text[at] == '"') {
            size_t close = text.find('"', at + 1);
            if (close == std::string::npos) throw ScoreError(line, "unterminated quoted name");
            // The quotes stay on the word, which is how AddTrack and AddSection tell a quoted name
            // from a bare one.
            words.push_back(text.substr(at, close - at + 1));
            at = close + 1;
            continue;
        }
        size_t end = at;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

int ParsePitch(const std::string& text, int line) {
    static const int kPitchClass[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.empty() || text[0] < 'A' || text[0] > 'G')
        throw ScoreError(line, "bad pitch '" + text + "' (want e.g. C5, F#4, Bb3)");
    int pitchClass = kPitchClass[text[0] - 'A'];
    size_t at = 1;
    // Sharps and flats add up and may leave the range 0 to 11; the octave sum carries them over.
    // B#3 is 11 + 1 = 12, so (3 + 1) * 12 + 12 = 60, the same key as C4.
    while (at < text.size() && (text[at] == '#' || text[at] == 'b'))
        pitchClass += (text[at++] == '#') ? 1 : -1;
    int octave = ToInt(text.substr(at), line, "octave in '" + text + "'", -1, 9);
    int key = (octave + 1) * 12 + pitchClass;
    // The octaves allowed reach past both ends: G9 is 10 * 12 + 7 = 127, the last key, but A9
    // comes to 129 and Cb-1 to -1.
    if (key < 0 || key > 127) throw ScoreError(line, "pitch '" + text + "' is outside MIDI range");
    return key;
}

// The keys of a note token's head: "r" (a rest, no keys) or pitches joined by '+', lowest first.
std::vector<int> ParseKeys(const std::string& head, int line) {
    std::vector<int> keys;
    if (head == "r") return keys;
    // The bound is <= so that a head ending in '+' yields one more, empty piece, which ParsePitch
    // refuses. At the last piece plus is the head's size, so at steps beyond it and the loop ends.
    for (size_t at = 0; at <= head.size();) {
        size_t plus = std::min(head.find('+', at), head.size());
        keys.push_back(ParsePitch(head.substr(at, plus - at), line));
        at = plus + 1;
    }
    // Sorted keys let ReadVoice compare a tied chord with its continuation by plain equality:
    // E5+G5 may go on as G5+E5.
    std::sort(keys.begin(), keys.end());
    return keys;
}

// One token of a pitched voice, e.g. "E5+G5/4.!" read but not yet placed in time.
struct NoteToken {
    std::vector<int> keys;  // empty for a rest
    long length = 0;        // ticks
    bool accent = false, soft = false, legato = false, tie = false;
};

// A note held over from an earlier token of the same voice by '~'.
struct Tie {
    std::vector<int> keys;
    // start is where the first token of the chain was struck; until is the tick at which the next
    // token has to begin.
    long start, until;
    // The velocity is the sum before clamping; the line is that of the latest token in the chain.
    int velocity, line;
};

class ScoreReader {
public:
    void ReadLine(const std::string& text, int line);
    Score Finish(int lastLine);

private:
    Score score_;
    long barStart_ = 0;
    int voiceCount_[16] = {};                     // voices seen in this bar, by track index
    int dynamic_[16] = {};                        // the dynamic mark in force, by track index
    // A voice is numbered by its place among the track's lines in a bar, so a tie over the bar
    // line must be taken up by the line in the same place in the next bar.
    std::map<std::pair<size_t, int>, Tie> ties_;  // by track index and voice
    std::map<char, std::pair<int, int>> drums_;   // letter -> key and velocity
    // A name defined again takes the new tokens from there on; lines already read are not
    // affected.
    std::map<std::string, std::vector<std::string>> defs_;
    std::optional<Section> nextSection_;  // named, waiting for its first bar
    int nextSectionLine_ = 0;

    Track* FindTrack(const std::string& id);
    void SetTimeSignature(const std::string& text, int line);
    void AddTrack(const std::vector<std::string>& words, int line);
    void AddDrum(const std::vector<std::string>& words, int line);
    void AddSection(const std::vector<std::string>& words, int line);
    void StartBar(const std::vector<std::string>& words, int line);
    std::vector<std::string> ExpandDefs(const std::vector<std::string>& words, int line) const;
    int BeatLift(long tick) const;
    long ReadDuration(const std::string& token, size_t& at, int line) const;
    NoteToken ReadNoteToken(const std::string& token, int line) const;
    void ReadVoice(Track& track, const std::vector<std::string>& words, int line);
    void ReadGrids(Track& track, const std::vector<std::string>& grids, int line);
};

// count includes the directive itself, words[0], and the message takes it off again. The words are
// handed back so that a caller can index them in the same expression.
const std::vector<std::string>& NeedArgs(const std::vector<std::string>& words, size_t count,
                                         int line) {
    if (words.size() < count)
        throw ScoreError(line, "'" + words[0] + "' needs at least " + std::to_string(count - 1) +
                                   " argument(s)");
    return words;
}

void ScoreReader::ReadLine(const std::string& text, int line) {
    std::vector<std::string> words = SplitWords(text, line);
    if (words.empty()) return;
    const std::string& command = words[0];
    static const std::map<std::string, size_t> kHeaderWords = {
        {"tempo", 2}, {"division", 2}, {"time", 2}, {"track", 3}, {"drum", 3}};
    // Timing and tracks are closed once a bar exists, because StartBar adds up bars of one length
    // and notes are already placed by it. The word counts are checked here too, so the branches
    // below can index words[1], and words[2] for a track or drum.
    if (auto header = kHeaderWords.find(command); header != kHeaderWords.end()) {
        if (score_.bars > 0)
            throw ScoreError(line, "'" + command + "' must come before the first bar");
        NeedArgs(words, header->second, line);
    }
    if (command == "tempo")
        score_.beatsPerMinute = ToInt(words[1], line, "tempo", 20, 400);
    else if (command == "division")
        score_.division = ToInt(words[1], line, "division", 24, 960);
    else if (command == "time")
        SetTimeSignature(words[1], line);
    else if (command == "track")
        AddTrack(words, line);
    else if (command == "drum")
        AddDrum(words, line);
    else if (command == "def")
        defs_[NeedArgs(words, 3, line)[1]] =
            std::vector<std::string>(words.begin() + 2, words.end());
    else if (command == "section")
        AddSection(words, line);
    else if (command == "bar")
        StartBar(words, line);
    else if (Track* track = FindTrack(command))
        ReadVoice(*track, words, line);
    else
        throw ScoreError(line, "unknown word '" + command + "' (not a directive or a track id)");
}

Score ScoreReader::Finish(int lastLine) {
    // A tied note is written only when its chain ends, so an open tie here is a note that would be
    // missing from the score.
    if (!ties_.empty()) {
        const auto& [where, tie] = *ties_.begin();
        throw ScoreError(tie.line,
                         "tie (~) in track " + score_.tracks[where.first].id + " never resolved");
    }
    if (score_.bars == 0) throw ScoreError(lastLine, "the song has no bars");
    if (nextSection_)
        throw ScoreError(nextSectionLine_, "section \"" + nextSection_->name + "\" has no bars");
    // The score is moved out, so the reader is spent after this call.
    return std::move(score_);
}

// The pointer holds only while score_.tracks does not grow. ReadVoice relies on that: it works
// only once a bar has begun, when ReadLine takes no more tracks.
Track* ScoreReader::FindTrack(const std::string& id) {
    for (Track& track : score_.tracks)
        if (track.id == id) return &track;
    return nullptr;
}

void ScoreReader::SetTimeSignature(const std::string& text, int line) {
    size_t slash = text.find('/');
    if (slash == std::string::npos) throw ScoreError(line, "time signature must look like 4/4");
    score_.beatsPerBar = ToInt(text.substr(0, slash), line, "beats per bar", 1, 32);
    int unit = ToInt(text.substr(slash + 1), line, "beat unit", 1, 32);
    // Finds the smallest power of two not below the unit. 8 gives power 3; 6 gives 3 as well, and
    // is refused because 8 is not 6.
    int power = 0;
    while ((1 << power) < unit) ++power;
    if ((1 << power) != unit) throw ScoreError(line, "beat unit must be a power of two");
    score_.beatUnitPower = power;
}

void ScoreReader::AddTrack(const std::vector<std::string>& words, int line) {
    Track track;
    track.id = words[1];
    bool directive = std::find(std::begin(kDirectives), std::end(kDirectives), track.id) !=
                     std::end(kDirectives);
    if (FindTrack(track.id) || directive)
        throw ScoreError(line, "track id '" + track.id + "' is already taken");
    if (words[2].size() < 2 || words[2].front() != '"')
        throw ScoreError(line, "track name must be in quotes");
    track.name = words[2].substr(1, words[2].size() - 2);
    if (track.name.size() > 127) throw ScoreError(line, "track name longer than 127 bytes");
    // The limit keeps every track index inside the sixteen slots of voiceCount_ and dynamic_.
    if (score_.tracks.size() >= 15) throw ScoreError(line, "too many tracks");
    // Settings are pairs of name and value from the fourth word on, in any order; one left out
    // keeps its default from Track.
    for (size_t at = 3; at < words.size(); at += 2) {
        if (at + 1 >= words.size()) throw ScoreError(line, "'" + words[at] + "' needs a value");
        const std::string& setting = words[at];
        const std::string& value = words[at + 1];
        if (setting == "channel")
            track.channel = ToInt(value, line, "channel", 0, 15);
        else if (setting == "program")
            track.program = ToInt(value, line, "program", 0, 127);
        else if (setting == "velocity")
            track.velocity = ToInt(value, line, "velocity", 1, 127);
        else if (setting == "gate")
            track.gate = ToInt(value, line, "gate", 1, 100);
        else if (setting == "pan")
            track.pan = ToInt(value, line, "pan", 0, 127);
        else
            throw ScoreError(line, "unknown track setting '" + setting + "'");
    }
    score_.tracks.push_back(track);
}

void ScoreReader::AddDrum(const std::vector<std::string>& words, int line) {
    // Lower case is kept free for ReadGrids, which reads it as a soft hit of the same letter.
    if (words[1].size() != 1 || words[1][0] < 'A' || words[1][0] > 'Z')
        throw ScoreError(line, "drum letter must be one upper-case letter");
    int velocity = words.size() > 3 ? ToInt(words[3], line, "drum velocity", 1, 127) : 100;
    drums_[words[1][0]] = {ToInt(words[2], line, "drum note", 0, 127), velocity};
}

// A section starts at the next bar. Its name becomes a marker in the file, which other tools
// print: short printable ASCII, and no two alike.
void ScoreReader::AddSection(const std::vector<std::string>& words, int line) {
    if (words.size() != 2 || words[1].size() < 2 || words[1].front() != '"')
        throw ScoreError(line, "a section takes one quoted name, e.g. section \"Bridge\"");
    std::string name = words[1].substr(1, words[1].size() - 2);
    if (name.empty() || name.size() > 32 ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c >= ' ' && c <= '~'; }))
        throw ScoreError(line, "a section's name is 1 to 32 printable ASCII characters");
    if (nextSection_)
        throw ScoreError(line, "section \"" + nextSection_->name + "\" (line " +
                                   std::to_string(nextSectionLine_) + ") has no bars");
    if (score_.bars > 0 && score_.sections.empty())
        throw ScoreError(line, "the first bar starts no section; name one before bar 1");
    // Comparing with the sections already begun is enough, since one still waiting for its bar was
    // refused above.
    for (const Section& section : score_.sections)
        if (section.name == name) throw ScoreError(line, "two sections named \"" + name + "\"");
    // StartBar accepts no number but bars + 1, so this is the bar that will open the section.
    nextSection_ = Section{name, score_.bars + 1};
    nextSectionLine_ = line;
}

void ScoreReader::StartBar(const std::vector<std::string>& words, int line) {
    NeedArgs(words, 2, line);
    if (score_.tracks.empty()) throw ScoreError(line, "declare tracks before the first bar");
    int number = ToInt(words[1], line, "bar number", 1, 100000);
    if (number != score_.bars + 1)
        throw ScoreError(
            line, "expected bar " + std::to_string(score_.bars + 1) + ", found bar " + words[1]);
    // Bar 1 stays at tick 0 and each later bar starts one length on. In 4/4 at 96 ticks a quarter
    // a bar is 384, so bar 3 runs from 768 to 1152.
    if (score_.bars > 0) barStart_ += score_.BarTicks();
    score_.bars = number;
    score_.end = barStart_ + score_.BarTicks();
    // The exchange empties nextSection_ as the section is stored; a value still there in Finish is
    // a section that never got its bar.
    if (nextSection_) score_.sections.push_back(*std::exchange(nextSection_, std::nullopt));
    // Voices count from 0 again, which lines them up with the last bar's for ties_.
    std::fill(std::begin(voiceCount_), std::end(voiceCount_), 0);
}

std::vector<std::string> ScoreReader::ExpandDefs(const std::vector<std::string>& words,
                                                 int line) const {
    std::vector<std::string> tokens;
    for (size_t at = 1; at < words.size(); ++at) {
        if (words[at][0] != '@') {
            tokens.push_back(words[at]);
            continue;
        }
        auto def = defs_.find(words[at].substr(1));
        if (def == defs_.end())
            throw ScoreError(line, "no def named '" + words[at].substr(1) + "'");
        // The tokens go in as they stand. An '@' inside a def is not expanded in turn, and fails
        // later as a note or a drum letter.
        tokens.insert(tokens.end(), def->second.begin(), def->second.end());
    }
    return tokens;
}

// Beats get a lift so the lines keep a pulse without marking every note by hand.
int ScoreReader::BeatLift(long tick) const {
    // The tests go from strongest to weakest and the first match wins, as the downbeat would pass
    // them all. In 4/4 at 96 ticks a quarter, tick 0 of the bar gives 10, 192 gives 6, 96 and 288
    // give 2, 48 gives -2 and 24 gives -6. In 6/8 the half bar is 144, the second dotted quarter.
    long bar = score_.BarTicks();
    long inBar = (tick - barStart_) % bar;
    if (inBar == 0) return 10;
    if (inBar % (bar / 2) == 0) return 6;
    if (inBar % score_.division == 0) return 2;
    if (inBar % (score_.division / 2) == 0) return -2;
    return -6;
}

// Reads the digits after '/' in the token plus an optional '.' (dotted) or 't' (triplet).
long ScoreReader::ReadDuration(const std::string& token, size_t& at, int line) const {
    size_t end = at;
    while (end < token.size() && std::isdigit(static_cast<unsigned char>(token[end]))) ++end;
    if (end == at) throw ScoreError(line, "missing duration in '" + token + "' (want e.g. /4)");
    int fraction = ToInt(token.substr(at, end - at), line, "duration in '" + token + "'", 1, 64);
    long ticks = score_.division * 4L;
    // The bit test is 0 only for powers of two. This remainder test and the two below keep lengths
    // in whole ticks, so that a voice can fill its bar exactly: at division 24 a /64 would be 96 /
    // 64 ticks and is refused.
    if ((fraction & (fraction - 1)) != 0 || ticks % fraction)
        throw ScoreError(line, "no duration /" + std::to_string(fraction) + " at this division");
    ticks /= fraction;
    // The caller's position moves past the digits, and past a dot or t below, to where the marks
    // begin.
    at = end;
    if (at < token.size() && token[at] == '.') {
        if (ticks % 2)
            throw ScoreError(line, "'" + token + "': dotted note does not fit the division");
        ticks += ticks / 2;
        ++at;
    } else if (at < token.size() && token[at] == 't') {
        if (ticks % 3) throw ScoreError(line, "'" + token + "': triplet does not fit the division");
        // Three triplets take the time of two plain notes: at division 96, /8t is 48 * 2 / 3 = 32
        // ticks, and three of them make a quarter.
        ticks = ticks * 2 / 3;
        ++at;
    }
    return ticks;
}

NoteToken ScoreReader::ReadNoteToken(const std::string& token, int line) const {
    size_t slash = token.find('/');
    if (slash == std::string::npos || slash == 0)
        throw ScoreError(line, "'" + token + "' is not a note (want e.g. C5/8 or r/4)");
    NoteToken note;
    size_t at = slash + 1;
    note.length = ReadDuration(token, at, line);
    // Marks may come in any order. The length has already taken its one dot or t, so a second is
    // an unknown mark here.
    for (; at < token.size(); ++at) {
        char mark = token[at];
        if (mark == '!')
            note.accent = true;
        else if (mark == '?')
            note.soft = true;
        else if (mark == '_')
            note.legato = true;
        else if (mark == '~')
            note.tie = true;
        else
            throw ScoreError(line, std::string("unknown mark '") + mark + "' in '" + token + "'");
    }
    note.keys = ParseKeys(token.substr(0, slash), line);
    if (note.keys.empty() && (note.accent || note.soft || note.legato || note.tie))
        throw ScoreError(line, "a rest takes no marks: '" + token + "'");
    return note;
}

// One line of a pitched track: tokens laid end to end from the bar line, filling the bar.
void ScoreReader::ReadVoice(Track& track, const std::vector<std::string>& words, int line) {
    if (score_.bars == 0) throw ScoreError(line, "track line before the first bar");
    std::vector<std::string> tokens = ExpandDefs(words, line);
    // The index comes from the address, so track has to be the element of score_.tracks itself,
    // never a copy.
    size_t trackIndex = size_t(&track - score_.tracks.data());
    int voice = voiceCount_[trackIndex]++;
    // Drum lines leave before dynamic marks are looked at: there "f" is a grid of one step, not a
    // mark.
    if (track.IsDrums()) return ReadGrids(track, tokens, line);
    long at = barStart_;
    for (const std::string& token : tokens) {
        if (auto mark = kDynamics.find(token); mark != kDynamics.end()) {
            // A mark takes no time. It is kept for the track rather than the voice, so a second
            // line in the bar starts with the mark the first one ended on.
            dynamic_[trackIndex] = mark->second;
            continue;
        }
        NoteToken note = ReadNoteToken(token, line);
        if (at + note.length > score_.end)
            throw ScoreError(line, "track " + track.id + " runs past the end of bar " +
                                       std::to_string(score_.bars));
        long start = at;
        // A track at 90 under mf, accented on the downbeat, gets 90 + 6 + 10 + 14 = 120. The sum
        // may leave the MIDI range and is clamped only when the note is written.
        int velocity = track.velocity + dynamic_[trackIndex] + BeatLift(at) +
                       (note.accent ? kAccentLift : 0) - (note.soft ? kSoftDrop : 0);
        // A tied note keeps the start and velocity it was struck with.
        if (auto held = ties_.find({trackIndex, voice}); held != ties_.end()) {
            // The voice's very next token has to take up the tie. A rest or other keys fail the
            // first test; if the track sat out a bar, until lies behind at and the second fails.
            if (held->second.keys != note.keys || held->second.until != at)
                throw ScoreError(line, "'" + token + "' does not continue the tied note of line " +
                                           std::to_string(held->second.line));
            start = held->second.start;
            velocity = held->second.velocity;
            ties_.erase(held);
        }
        at += note.length;
        if (note.keys.empty()) continue;
        // Nothing is written yet. The entry keeps the first start and takes a new until, so a
        // chain can run over many tokens and bars.
        if (note.tie) {
            ties_[{trackIndex, voice}] = {note.keys, start, at, velocity, line};
            continue;
        }
        // The gate, and the last token's legato mark, apply to the whole tied length. Two tied
        // quarters from tick 288 at gate 85 sound 192 * 85 / 100 = 163 ticks, to 451. The floor of
        // 1 keeps a short note from vanishing: 6 ticks at gate 10 would round down to 0.
        long sounding = note.legato ? at - start : std::max(1L, (at - start) * track.gate / 100);
        // Notes are added voice by voice, and tied ones when their chain ends, so a track's list
        // is not in order of start.
        for (int key : note.keys)
            track.notes.push_back(
                {start, start + sounding, key, std::clamp(velocity, 1, 127), line});
    }
    // Only a short voice can get here, as the loop refuses a long one. A line with no notes at all
    // is short too; a silent voice is written with rests.
    if (at != score_.end)
        throw ScoreError(line, "track " + track.id + " fills " + std::to_string(at - barStart_) +
                                   " ticks of bar " + std::to_string(score_.bars) + ", which has " +
                                   std::to_string(score_.BarTicks()));
}

// One line of the drum track: grids of equal steps across the bar, laid over each other.
void ScoreReader::ReadGrids(Track& track, const std::vector<std::string>& grids, int line) {
    if (grids.empty()) throw ScoreError(line, "drum line without a grid");
    for (const std::string& grid : grids) {
        // A grid is never empty, since SplitWords makes no empty words, so the division is sound.
        if (score_.BarTicks() % long(grid.size()))
            throw ScoreError(line, "a grid of " + std::to_string(grid.size()) +
                                       " steps does not divide the bar");
        // Sixteen steps in a bar of 384 ticks are 24 ticks each, so the fifth character falls on
        // tick 96, the second beat.
        long step = score_.BarTicks() / long(grid.size());
        for (size_t at = 0; at < grid.size(); ++at) {
            char letter = grid[at];
            if (letter == '.') continue;
            bool softHit = letter >= 'a' && letter <= 'z';
            auto drum = drums_.find(softHit ? char(letter - 'a' + 'A') : letter);
            if (drum == drums_.end())
                throw ScoreError(
                    line, std::string("no drum letter '") + letter + "' (declare it with 'drum')");
            auto [key, drumVelocity] = drum->second;
            long start = barStart_ + long(at) * step;
            // A letter declared at 100 and hit softly on the downbeat gets 100 + 10 - 28 = 82. The
            // track's own velocity and gate play no part: a hit lasts its whole step.
            int velocity = drumVelocity + BeatLift(start) - (softHit ? kSoftHitDrop : 0);
            track.notes.push_back({start, start + step, key, std::clamp(velocity, 1, 127), line});
        }
    }
}

}  // namespace

Score ReadScore(std::istream& in) {
    ScoreReader reader;
    std::string text;
    // Blank and comment lines are counted as well, so numbers in messages match the text, the
    // first line being 1. Finish gets 0 only when the input has no lines.
    int line = 0;
    while (std::getline(in, text)) reader.ReadLine(text, ++line);
    return reader.Finish(line);
}
