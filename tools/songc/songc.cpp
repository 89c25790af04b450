// songc: compiles the game's music score (a .song text file) into a Standard MIDI File.
//
//   songc audio/song/plumvane.song audio/song/plumvane.mid
//
// The output is deterministic, so the committed .mid can be checked by regenerating it.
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
// Drum tokens: a grid string, one character per equal step of the bar: '.' silence, a drum letter
//   hits, the lower-case letter hits softly. Several grids on one line are laid over each other.
// Velocity = track (or drum) velocity + a lift on the beats (most on the downbeat) + modifiers.
// '#' starts a comment when it begins a word (so C#5 is a note).
#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct SongError : std::runtime_error {
    int line;
    SongError(int l, const std::string& m) : std::runtime_error(m), line(l) {}
};

struct Note {
    long start, end;
    int key, velocity, line;
};

struct Tie {  // a note held over from an earlier token
    std::vector<int> keys;
    long start, until;
    int velocity, line;
};

struct Track {
    std::string id, name;
    int channel = 0, program = 0, velocity = 90, gate = 85;
    std::vector<Note> notes;
    std::map<int, Tie> ties;  // by voice index within the bar
    bool drums() const {
        return channel == 9;
    }
};

struct Drum {
    int key, velocity;
};

int toInt(const std::string& s, int line, const std::string& what, int lo, int hi) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi)
        throw SongError(line, what + " must be a whole number from " + std::to_string(lo) + " to " +
                                  std::to_string(hi) + ", got '" + s + "'");
    return v;
}

// Splits a line into words; "quoted text" is one word, a word starting with '#' ends the line.
std::vector<std::string> words(const std::string& text, int line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        if (text[i] == '#') break;
        if (text[i] == '"') {
            size_t close = text.find('"', i + 1);
            if (close == std::string::npos) throw SongError(line, "unterminated quoted name");
            out.push_back(text.substr(i, close - i + 1));
            i = close + 1;
            continue;
        }
        size_t j = i;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

int parsePitch(const std::string& s, int line) {
    static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (s.empty() || s[0] < 'A' || s[0] > 'G')
        throw SongError(line, "bad pitch '" + s + "' (want e.g. C5, F#4, Bb3)");
    int pc = base[s[0] - 'A'];
    size_t i = 1;
    while (i < s.size() && (s[i] == '#' || s[i] == 'b')) pc += (s[i++] == '#') ? 1 : -1;
    int octave = toInt(s.substr(i), line, "octave in '" + s + "'", -1, 9);
    int key = (octave + 1) * 12 + pc;
    if (key < 0 || key > 127) throw SongError(line, "pitch '" + s + "' is outside MIDI range");
    return key;
}

class Compiler {
public:
    std::vector<Track> tracks;
    long songEnd = 0;

    void line(const std::string& text, int ln) {
        auto w = words(text, ln);
        if (w.empty()) return;
        const std::string& cmd = w[0];
        static const std::map<std::string, size_t> headerArgs = {
            {"tempo", 2}, {"division", 2}, {"time", 2}, {"track", 3}, {"drum", 3}};
        if (auto h = headerArgs.find(cmd); h != headerArgs.end()) {
            if (bar_ > 0) throw SongError(ln, "'" + cmd + "' must come before the first bar");
            needArgs(w, h->second, ln);
        }
        if (cmd == "tempo")
            bpm_ = toInt(w[1], ln, "tempo", 20, 400);
        else if (cmd == "division")
            division_ = toInt(w[1], ln, "division", 24, 960);
        else if (cmd == "time")
            timeSignature(w[1], ln);
        else if (cmd == "track")
            addTrack(w, ln);
        else if (cmd == "drum")
            addDrum(w, ln);
        else if (cmd == "def")
            defs_[needArgs(w, 3, ln)[1]] = std::vector<std::string>(w.begin() + 2, w.end());
        else if (cmd == "bar")
            startBar(w, ln);
        else if (Track* t = find(cmd))
            voice(*t, w, ln);
        else
            throw SongError(ln, "unknown word '" + cmd + "' (not a directive or a track id)");
    }

    void finish(int ln) {
        for (const Track& t : tracks)
            if (!t.ties.empty())
                throw SongError(t.ties.begin()->second.line,
                                "tie (~) in track " + t.id + " never resolved");
        if (bar_ == 0) throw SongError(ln, "the song has no bars");
    }

    int tempoMicros() const {
        return 60000000 / bpm_;
    }
    int division() const {
        return division_;
    }
    int numerator() const {
        return num_;
    }
    int denominatorPower() const {
        return denPow_;
    }

private:
    int bpm_ = 120, division_ = 96, num_ = 4, denPow_ = 2, bar_ = 0;
    long barStart_ = 0;
    int voiceCount_[16] = {};
    std::map<char, Drum> drumMap_;
    std::map<std::string, std::vector<std::string>> defs_;

    long barTicks() const {
        return long(division_) * 4 * num_ / (1 << denPow_);
    }

    static const std::vector<std::string>& needArgs(const std::vector<std::string>& w, size_t n,
                                                    int ln) {
        if (w.size() < n)
            throw SongError(
                ln, "'" + w[0] + "' needs at least " + std::to_string(n - 1) + " argument(s)");
        return w;
    }

    Track* find(const std::string& id) {
        for (Track& t : tracks)
            if (t.id == id) return &t;
        return nullptr;
    }

    void timeSignature(const std::string& s, int ln) {
        size_t slash = s.find('/');
        if (slash == std::string::npos) throw SongError(ln, "time signature must look like 4/4");
        num_ = toInt(s.substr(0, slash), ln, "beats per bar", 1, 32);
        int den = toInt(s.substr(slash + 1), ln, "beat unit", 1, 32);
        for (denPow_ = 0; (1 << denPow_) < den; ++denPow_) {
        }
        if ((1 << denPow_) != den) throw SongError(ln, "beat unit must be a power of two");
    }

    void addTrack(const std::vector<std::string>& w, int ln) {
        Track t;
        t.id = w[1];
        if (find(t.id) || t.id == "tempo" || t.id == "time" || t.id == "division" ||
            t.id == "track" || t.id == "drum" || t.id == "def" || t.id == "bar")
            throw SongError(ln, "track id '" + t.id + "' is already taken");
        if (w[2].size() < 2 || w[2].front() != '"')
            throw SongError(ln, "track name must be in quotes");
        t.name = w[2].substr(1, w[2].size() - 2);
        if (t.name.size() > 127) throw SongError(ln, "track name longer than 127 bytes");
        if (tracks.size() >= 15) throw SongError(ln, "too many tracks");
        for (size_t i = 3; i < w.size(); i += 2) {
            if (i + 1 >= w.size()) throw SongError(ln, "'" + w[i] + "' needs a value");
            const std::string& k = w[i];
            if (k == "channel")
                t.channel = toInt(w[i + 1], ln, "channel", 0, 15);
            else if (k == "program")
                t.program = toInt(w[i + 1], ln, "program", 0, 127);
            else if (k == "velocity")
                t.velocity = toInt(w[i + 1], ln, "velocity", 1, 127);
            else if (k == "gate")
                t.gate = toInt(w[i + 1], ln, "gate", 1, 100);
            else
                throw SongError(ln, "unknown track setting '" + k + "'");
        }
        tracks.push_back(t);
    }

    void addDrum(const std::vector<std::string>& w, int ln) {
        if (w[1].size() != 1 || w[1][0] < 'A' || w[1][0] > 'Z')
            throw SongError(ln, "drum letter must be one upper-case letter");
        int vel = w.size() > 3 ? toInt(w[3], ln, "drum velocity", 1, 127) : 100;
        drumMap_[w[1][0]] = {toInt(w[2], ln, "drum note", 0, 127), vel};
    }

    void startBar(const std::vector<std::string>& w, int ln) {
        needArgs(w, 2, ln);
        if (tracks.empty()) throw SongError(ln, "declare tracks before the first bar");
        int n = toInt(w[1], ln, "bar number", 1, 100000);
        if (n != bar_ + 1)
            throw SongError(ln, "expected bar " + std::to_string(bar_ + 1) + ", found bar " + w[1]);
        if (bar_ > 0) barStart_ += barTicks();
        bar_ = n;
        songEnd = barStart_ + barTicks();
        std::fill(std::begin(voiceCount_), std::end(voiceCount_), 0);
    }

    // Beats get a lift so the lines keep a pulse without marking every note by hand.
    int lift(long tick) const {
        long pos = (tick - barStart_) % barTicks();
        if (pos == 0) return 10;
        if (pos % (barTicks() / 2) == 0) return 6;
        if (pos % division_ == 0) return 2;
        if (pos % (division_ / 2) == 0) return -2;
        return -6;
    }

    // Reads the digits after '/' in tok plus an optional '.' (dotted) or 't' (triplet).
    long duration(const std::string& tok, size_t& i, int ln) {
        size_t j = i;
        while (j < tok.size() && std::isdigit(static_cast<unsigned char>(tok[j]))) ++j;
        if (j == i) throw SongError(ln, "missing duration in '" + tok + "' (want e.g. /4)");
        int d = toInt(tok.substr(i, j - i), ln, "duration in '" + tok + "'", 1, 64);
        long ticks = division_ * 4L;
        if ((d & (d - 1)) != 0 || ticks % d)
            throw SongError(ln, "no duration /" + std::to_string(d) + " at this division");
        ticks /= d;
        i = j;
        if (i < tok.size() && tok[i] == '.') {
            if (ticks % 2)
                throw SongError(ln, "'" + tok + "': dotted note does not fit the division");
            ticks += ticks / 2, ++i;
        } else if (i < tok.size() && tok[i] == 't') {
            if (ticks % 3) throw SongError(ln, "'" + tok + "': triplet does not fit the division");
            ticks = ticks * 2 / 3, ++i;
        }
        return ticks;
    }

    std::vector<std::string> expand(const std::vector<std::string>& w, int ln) {
        std::vector<std::string> out;
        for (size_t i = 1; i < w.size(); ++i) {
            if (w[i][0] != '@') {
                out.push_back(w[i]);
                continue;
            }
            auto it = defs_.find(w[i].substr(1));
            if (it == defs_.end()) throw SongError(ln, "no def named '" + w[i].substr(1) + "'");
            out.insert(out.end(), it->second.begin(), it->second.end());
        }
        return out;
    }

    void voice(Track& t, const std::vector<std::string>& w, int ln) {
        if (bar_ == 0) throw SongError(ln, "track line before the first bar");
        auto toks = expand(w, ln);
        int v = voiceCount_[&t - tracks.data()]++;
        if (t.drums()) return grids(t, toks, ln);
        long at = barStart_;
        for (const std::string& tok : toks) {
            size_t slash = tok.find('/');
            if (slash == std::string::npos || slash == 0)
                throw SongError(ln, "'" + tok + "' is not a note (want e.g. C5/8 or r/4)");
            std::string head = tok.substr(0, slash);
            size_t i = slash + 1;
            long len = duration(tok, i, ln);
            bool accent = false, soft = false, legato = false, tie = false;
            for (; i < tok.size(); ++i) {
                char c = tok[i];
                if (c == '!')
                    accent = true;
                else if (c == '?')
                    soft = true;
                else if (c == '_')
                    legato = true;
                else if (c == '~')
                    tie = true;
                else
                    throw SongError(ln, std::string("unknown mark '") + c + "' in '" + tok + "'");
            }
            if (at + len > songEnd)
                throw SongError(
                    ln, "track " + t.id + " runs past the end of bar " + std::to_string(bar_));
            std::vector<int> keys;
            if (head != "r") {
                for (size_t p = 0; p <= head.size();) {
                    size_t plus = std::min(head.find('+', p), head.size());
                    keys.push_back(parsePitch(head.substr(p, plus - p), ln));
                    p = plus + 1;
                }
                std::sort(keys.begin(), keys.end());
            } else if (accent || soft || legato || tie) {
                throw SongError(ln, "a rest takes no marks: '" + tok + "'");
            }
            long start = at;
            int vel = t.velocity + lift(at) + (accent ? 14 : 0) - (soft ? 20 : 0);
            if (auto held = t.ties.find(v); held != t.ties.end()) {
                if (held->second.keys != keys || held->second.until != at)
                    throw SongError(ln, "'" + tok + "' does not continue the tied note of line " +
                                            std::to_string(held->second.line));
                start = held->second.start;
                vel = held->second.velocity;
                t.ties.erase(held);
            }
            at += len;
            if (keys.empty()) continue;
            if (tie) {
                t.ties[v] = {keys, start, at, vel, ln};
                continue;
            }
            long sounding = legato ? at - start : std::max(1L, (at - start) * t.gate / 100);
            for (int k : keys)
                t.notes.push_back({start, start + sounding, k, std::clamp(vel, 1, 127), ln});
        }
        if (at != songEnd)
            throw SongError(ln, "track " + t.id + " fills " + std::to_string(at - barStart_) +
                                    " ticks of bar " + std::to_string(bar_) + ", which has " +
                                    std::to_string(barTicks()));
    }

    void grids(Track& t, const std::vector<std::string>& toks, int ln) {
        if (toks.empty()) throw SongError(ln, "drum line without a grid");
        for (const std::string& g : toks) {
            if (barTicks() % long(g.size()))
                throw SongError(
                    ln, "a grid of " + std::to_string(g.size()) + " steps does not divide the bar");
            long step = barTicks() / long(g.size());
            for (size_t i = 0; i < g.size(); ++i) {
                char c = g[i];
                if (c == '.') continue;
                bool softHit = c >= 'a' && c <= 'z';
                auto d = drumMap_.find(softHit ? char(c - 'a' + 'A') : c);
                if (d == drumMap_.end())
                    throw SongError(
                        ln, std::string("no drum letter '") + c + "' (declare it with 'drum')");
                long start = barStart_ + long(i) * step;
                int vel = d->second.velocity + lift(start) - (softHit ? 28 : 0);
                t.notes.push_back(
                    {start, start + step, d->second.key, std::clamp(vel, 1, 127), ln});
            }
        }
    }
};

// Variable-length quantity: seven bits a byte, most significant first, high bit on all but the
// last.
void vlq(std::string& out, long v) {
    std::string bytes(1, char(v & 0x7F));
    while (v >>= 7) bytes.insert(bytes.begin(), char((v & 0x7F) | 0x80));
    out += bytes;
}

std::string chunk(const char* tag, const std::string& body) {
    std::string out = tag;
    for (int s = 24; s >= 0; s -= 8) out += char((body.size() >> s) & 0xFF);
    return out + body;
}

std::string metas(const Compiler& c) {
    int us = c.tempoMicros();
    std::string m;
    m += {0, char(0xFF), 0x58, 4, char(c.numerator()), char(c.denominatorPower()), 24, 8};
    m += {0, char(0xFF), 0x51, 3, char(us >> 16), char(us >> 8), char(us)};
    return m;
}

std::string trackChunk(const Compiler& c, const Track& t) {
    std::string b;
    b += {0, char(0xFF), 0x03, char(t.name.size())};
    b += t.name;
    b += {0, char(0xB0 | t.channel), 0, 0};
    b += {0, char(0xC0 | t.channel), char(t.program)};
    b += metas(c);
    struct Ev {
        long tick;
        int on, key, vel;
    };
    std::vector<Ev> evs;
    for (const Note& n : t.notes)
        evs.push_back({n.start, 1, n.key, n.velocity}), evs.push_back({n.end, 0, n.key, 0x40});
    // Offs before ons at the same tick, so a repeated key is released before it is struck again.
    std::sort(evs.begin(), evs.end(), [](const Ev& a, const Ev& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.on != b.on ? a.on < b.on : a.key < b.key;
    });
    long last = 0;
    for (const Ev& e : evs) {
        // The game's player reads at most two-byte delta-times.
        if (e.tick - last > 16383)
            throw SongError(0, "track " + t.id + " has a silence of over 16383 ticks");
        vlq(b, e.tick - last);
        b += {char((e.on ? 0x90 : 0x80) | t.channel), char(e.key), char(e.vel)};
        last = e.tick;
    }
    b += {0, char(0xFF), 0x2F, 0};
    return chunk("MTrk", b);
}

// Two notes of one key overlapping in a track would leave the player with unmatched note-offs.
void checkOverlaps(Track& t) {
    std::stable_sort(t.notes.begin(), t.notes.end(),
                     [](const Note& a, const Note& b) { return a.start < b.start; });
    std::map<int, const Note*> sounding;
    for (const Note& n : t.notes) {
        auto it = sounding.find(n.key);
        if (it != sounding.end() && it->second->end > n.start)
            throw SongError(n.line, "track " + t.id + " strikes key " + std::to_string(n.key) +
                                        " while it still sounds from line " +
                                        std::to_string(it->second->line));
        sounding[n.key] = &n;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: songc INPUT.song OUTPUT.mid\n";
        return 2;
    }
    const std::string in = argv[1];
    try {
        std::ifstream f(in);
        if (!f) throw std::runtime_error("cannot open " + in);
        Compiler c;
        std::string text;
        int ln = 0;
        try {
            while (std::getline(f, text)) c.line(text, ++ln);
            c.finish(ln);
            std::string mid;
            mid +=
                {0, 1, 0, char(c.tracks.size() + 1), char(c.division() >> 8), char(c.division())};
            mid =
                chunk("MThd", mid) + chunk("MTrk", metas(c) + std::string{0, char(0xFF), 0x2F, 0});
            for (Track& t : c.tracks) {
                checkOverlaps(t);
                mid += trackChunk(c, t);
                long end = 0;
                for (const Note& n : t.notes) end = std::max(end, n.end);
                if (end != c.songEnd)
                    std::cerr << "songc: note: track " << t.id << " ends at tick " << end
                              << ", the last bar at " << c.songEnd
                              << " (the loop length follows the latest note-off)\n";
            }
            std::ofstream o(argv[2], std::ios::binary);
            if (!o.write(mid.data(), std::streamsize(mid.size())) || !o.flush())
                throw std::runtime_error(std::string("cannot write ") + argv[2]);
        } catch (const SongError& e) {
            std::cerr << in << (e.line ? ":" + std::to_string(e.line) : std::string()) << ": "
                      << e.what() << "\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "songc: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
