/*
 * Turns a parsed score into counts and levels, then prints them as text. MeasureSong picks out the
 * non-drum tracks once and hands them to the repeat, clash and velocity measures. Drum tracks are
 * reduced to one set of hits a bar, from which grooves are found first and the bars leading into
 * sections are then measured against them. Levels and track ends are taken over all tracks.
 * CutNotes works separately, from the notes of the finished stream, so its result has to be put
 * into the figures before PrintFigures can show it. Bars are numbered from 1 in results but index
 * vectors from 0.
 */
#include "tools/songc/figures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

namespace {

// A note as it sounds within one bar: clipped to the bar, times from the bar line, and whether
// it was struck before the bar (held over, it is not heard as struck again).
using BarNote = std::tuple<long, long, int, bool>;  // start, end, key, held over

// The pointers point into score.tracks, so they hold only while the score lives and its track list
// is unchanged. Score order is kept, which is what makes the first entry the melody in
// MeasureSong.
std::vector<const Track*> PitchedTracks(const Score& score) {
    std::vector<const Track*> pitched;
    for (const Track& track : score.tracks)
        if (!track.IsDrums()) pitched.push_back(&track);
    return pitched;
}

// Bars are half-open: a note ending exactly on barStart belongs to the bar before, one starting on
// barEnd to the next. Clipping the end means a note that rings on past the bar line equals one
// that stops at it; the difference shows in the next bar, as a held-over note there.
std::vector<BarNote> NotesInBar(const Track& track, long barStart, long barEnd) {
    std::vector<BarNote> notes;
    for (const Note& note : track.notes) {
        if (note.end <= barStart || note.start >= barEnd) continue;
        notes.emplace_back(std::max(note.start, barStart) - barStart,
                           std::min(note.end, barEnd) - barStart, note.key, note.start < barStart);
    }
    // Equality of bars is equality of these lists, so the order in which the track stores its
    // notes must not matter.
    std::sort(notes.begin(), notes.end());
    return notes;
}

// Bars (from 1) whose notes in every given part are those of an earlier bar, with that bar.
std::vector<std::pair<int, int>> RepeatedBars(const Score& score,
                                              const std::vector<const Track*>& parts) {
    // Each bar's contents: one list of notes a part.
    std::vector<std::vector<std::vector<BarNote>>> bars;
    for (int bar = 0; bar < score.bars; ++bar) {
        long start = bar * score.BarTicks();
        std::vector<std::vector<BarNote>> contents;
        // The lists stand in the order of `parts`, so bars are compared part by part: the same
        // notes moved to another part are no repeat.
        for (const Track* track : parts)
            contents.push_back(NotesInBar(*track, start, start + score.BarTicks()));
        bars.push_back(contents);
    }
    std::vector<std::pair<int, int>> repeated;
    for (size_t bar = 1; bar < bars.size(); ++bar) {
        // The search stops short of the bar itself, which would otherwise always match, and finds
        // the earliest equal bar. Bars A B A A give (3, 1) and (4, 1), not (4, 3). Two silent bars
        // have equal empty lists and so count as a repeat.
        auto earlier = std::find(bars.begin(), bars.begin() + long(bar), bars[bar]);
        if (earlier != bars.begin() + long(bar))
            repeated.emplace_back(int(bar) + 1, int(earlier - bars.begin()) + 1);
    }
    return repeated;
}

bool SemitoneApart(int key, int otherKey) {
    // Folding by 12 drops the octave. Keys 60 and 73 are 13 apart, giving 1; keys 60 and 71 give
    // 11, a semitone short of the octave, which is the same clash turned upside down.
    int interval = std::abs(key - otherKey) % 12;
    return interval == 1 || interval == 11;
}

std::vector<Clash> Clashes(const Score& score, const std::vector<const Track*>& pitched) {
    const long eighth = score.division / 2;
    std::vector<Clash> clashes;
    for (size_t a = 0; a < pitched.size(); ++a) {
        // Starting at a + 1 takes each pair of parts once and never sets a part against itself;
        // the part earlier in the score is the one named first in the clash.
        for (size_t b = a + 1; b < pitched.size(); ++b) {
            for (const Note& note : pitched[a]->notes) {
                for (const Note& other : pitched[b]->notes) {
                    long from = std::max(note.start, other.start);
                    long until = std::min(note.end, other.end);
                    // Notes that do not overlap give a zero or negative length and drop out here
                    // too. At a division of 480 an eighth is 240 ticks: notes at 0-480 and 240-960
                    // share exactly 240 and are kept.
                    if (until - from < eighth || !SemitoneApart(note.key, other.key)) continue;
                    // The clash is placed where the second of the two notes enters, which may be a
                    // later bar than the one the first was struck in.
                    long inBar = from % score.BarTicks();
                    clashes.push_back({int(from / score.BarTicks()) + 1,
                                       1 + double(inBar) / double(score.BeatTicks()), until - from,
                                       pitched[a]->name, pitched[b]->name, note.key, other.key});
                }
            }
        }
    }
    std::sort(clashes.begin(), clashes.end(), [](const Clash& x, const Clash& y) {
        return std::tie(x.bar, x.beat) < std::tie(y.bar, y.beat);
    });
    return clashes;
}

std::vector<VelocitySpan> VelocitySpans(const std::vector<const Track*>& pitched) {
    std::vector<VelocitySpan> spans;
    for (const Track* track : pitched) {
        // The span starts inside out, at 127 and 0, so that the first note sets both ends.
        VelocitySpan span{track->name, 127, 0};
        for (const Note& note : track->notes) {
            span.lowest = std::min(span.lowest, note.velocity);
            span.highest = std::max(span.highest, note.velocity);
        }
        // Without notes the span would stay inside out and Steps() would give -127.
        if (track->notes.empty()) span.lowest = span.highest = 0;
        spans.push_back(span);
    }
    return spans;
}

// A drum bar's hits: where in the bar and which drum. Crash cymbals are left out: they mark the
// downbeat of a section over whatever groove it plays.
using Pattern = std::set<std::pair<long, int>>;

// These are the two crash cymbals of the General MIDI drum map. Any other cymbal counts as a hit
// like the rest.
bool IsCrash(int key) {
    return key == 49 || key == 57;
}

// Entry 0 is bar 1. A hit is filed by its start alone, without length or velocity, and several
// drum tracks merge into one set, where the same drum at the same tick counts once.
std::vector<Pattern> DrumPatterns(const Score& score) {
    std::vector<Pattern> patterns(size_t(score.bars));
    for (const Track& track : score.tracks) {
        if (!track.IsDrums()) continue;
        for (const Note& note : track.notes) {
            // A note starting at or after the last bar line has no entry in `patterns`, hence the
            // bound below.
            long bar = note.start / score.BarTicks();
            if (!IsCrash(note.key) && bar < score.bars)
                patterns[size_t(bar)].insert({note.start % score.BarTicks(), note.key});
        }
    }
    return patterns;
}

// Hits in one pattern and not the other.
int Distance(const Pattern& a, const Pattern& b) {
    // The algorithm needs both ranges sorted, which std::set provides. A hit moved by even one
    // tick counts twice, once as missing and once as added, so two moved hits already make a
    // distance of 4.
    std::vector<std::pair<long, int>> apart;
    std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(),
                                  std::back_inserter(apart));
    return int(apart.size());
}

// The bar (from 1) that leads into a section: the bar before it, or for the song's first section
// the song's last bar, which the loop leads back from.
int LeadingBar(const Score& score, const Section& section) {
    return section.bar == 1 ? score.bars : section.bar - 1;
}

// Grooves are found in the bars that lead into no section, where fills go: the patterns most
// played first, each joining the first groove within kVariationHits of it or founding its own.
// Bars with no drums play no groove.
void GroovesAndFills(const Score& score, SongFigures& figures) {
    std::vector<Pattern> patterns = DrumPatterns(score);
    std::set<int> leading;
    for (const Section& section : score.sections) leading.insert(LeadingBar(score, section));
    // Only identical patterns share an entry. Bars are added in ascending order, so front() of
    // each list is the first bar that plays the pattern.
    std::map<Pattern, std::vector<int>> played;
    for (int bar = 1; bar <= score.bars; ++bar)
        if (!leading.count(bar) && !patterns[size_t(bar - 1)].empty())
            played[patterns[size_t(bar - 1)]].push_back(bar);
    std::vector<std::pair<Pattern, std::vector<int>>> byUse(played.begin(), played.end());
    // Equal counts are settled by the earlier first bar, so the founding order below follows the
    // song and not the map's ordering of patterns.
    std::stable_sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) {
        if (a.second.size() != b.second.size()) return a.second.size() > b.second.size();
        return a.second.front() < b.second.front();
    });
    std::vector<std::pair<Pattern, std::vector<int>>> grooves;  // founding pattern, bars
    for (const auto& [pattern, bars] : byUse) {
        // Distance is taken to the founding pattern, which never changes as variations join, so a
        // groove cannot drift. A pattern 3 hits from a variation but 6 from the founder founds its
        // own. With several grooves in reach the first founded wins, not the nearest.
        auto near = std::find_if(grooves.begin(), grooves.end(), [&](const auto& groove) {
            return Distance(groove.first, pattern) <= kVariationHits;
        });
        if (near == grooves.end()) {
            grooves.emplace_back(pattern, bars);
        } else {
            near->second.insert(near->second.end(), bars.begin(), bars.end());
            // BarList joins runs of consecutive bars and needs them ascending.
            std::sort(near->second.begin(), near->second.end());
        }
    }
    // Dropping the rare ones waits until variations have joined: a pattern played in 3 bars with a
    // variation played in 1 reaches 4 and stays.
    std::erase_if(grooves, [](const auto& groove) { return groove.second.size() < kGrooveBars; });
    // Variations can change the ranking: a founder with 4 bars that gains 2 overtakes one with 5.
    std::stable_sort(grooves.begin(), grooves.end(), [](const auto& a, const auto& b) {
        return a.second.size() > b.second.size();
    });
    for (const auto& [pattern, bars] : grooves) {
        int closest = -1;
        for (const auto& other : grooves) {
            // Both loops run over the same vector by reference, so comparing addresses skips the
            // groove itself. Copying in either loop would make every groove its own nearest, at
            // distance 0.
            if (&other.first == &pattern) continue;
            int distance = Distance(pattern, other.first);
            if (closest < 0 || distance < closest) closest = distance;
        }
        figures.grooves.push_back({bars, int(pattern.size()), closest});
    }
    for (const Section& section : score.sections) {
        int bar = LeadingBar(score, section);
        // Stays -1 when no groove was kept, and IsFill then says no. A leading bar without drums
        // gets a distance equal to the groove's own size, which is why IsFill also asks for hits.
        int nearest = -1;
        for (const auto& groove : grooves) {
            int distance = Distance(patterns[size_t(bar - 1)], groove.first);
            if (nearest < 0 || distance < nearest) nearest = distance;
        }
        figures.fills.push_back(
            {section.name, bar, int(patterns[size_t(bar - 1)].size()), nearest});
    }
}

// The level of sound a note of this velocity makes against one at 127, as power: the default
// modulator attenuates by 96 dB times the concave curve of 127 - velocity, which is 40 dB a decade
// of velocity, (velocity / 127) squared in amplitude.
double VelocityPower(int velocity) {
    // Velocity 64 gives an amplitude of about 0.254 and a power of about 0.0645, or 11.9 dB below
    // velocity 127.
    double amplitude = double(velocity) / 127 * double(velocity) / 127;
    return amplitude * amplitude;
}

std::vector<SectionLevel> SectionLevels(const Score& score) {
    std::vector<SectionLevel> levels;
    for (size_t i = 0; i < score.sections.size(); ++i) {
        const Section& section = score.sections[i];
        // A section runs up to the next one's first bar, the last through the song's end, so the
        // sections must come in ascending bar order. Bars before the first section enter no level.
        int endBar = i + 1 < score.sections.size() ? score.sections[i + 1].bar : score.bars + 1;
        long from = (section.bar - 1) * score.BarTicks(), until = (endBar - 1) * score.BarTicks();
        double energy = 0;
        for (const Track& track : score.tracks) {
            for (const Note& note : track.notes) {
                // A note held across a section boundary counts in both sections, each with only
                // the ticks it sounds there. Drum tracks are included.
                long sounds = std::min(note.end, until) - std::max(note.start, from);
                if (sounds > 0) energy += VelocityPower(note.velocity) * double(sounds);
            }
        }
        // One note at 127 through half the section gives 0.5, or -3 dB; two through all of it give
        // 2, or +3 dB, so levels may exceed 0.
        double power = energy / double(until - from);
        // A silent section has no logarithm; the floor puts it at -120 dB.
        levels.push_back({section.name, section.bar, endBar - section.bar,
                          10 * std::log10(std::max(power, 1e-12))});
    }
    return levels;
}

std::vector<std::pair<std::string, long>> RaggedEnds(const Score& score) {
    std::vector<std::pair<std::string, long>> ragged;
    for (const Track& track : score.tracks) {
        // A track without notes keeps 0 and is listed as ending at tick 0. Notes running past the
        // last bar line are listed as well as those falling short.
        long end = 0;
        for (const Note& note : track.notes) end = std::max(end, note.end);
        if (end != score.end) ragged.emplace_back(track.name, end);
    }
    return ragged;
}

// "1-7, 9, 11-12"
std::string BarList(const std::vector<int>& bars) {
    std::ostringstream text;
    for (size_t i = 0; i < bars.size();) {
        // `last` runs to the end of the consecutive stretch that starts at i. For 1, 2, 3, 5 it
        // stops at index 2 and writes "1-3", then i jumps to index 3 for ", 5".
        size_t last = i;
        while (last + 1 < bars.size() && bars[last + 1] == bars[last] + 1) ++last;
        text << (i ? ", " : "") << bars[i];
        if (last > i) text << "-" << bars[last];
        i = last + 1;
    }
    return text.str();
}

double Beat(const Score& score, long tick) {
    // With 480 ticks a beat and 1920 a bar, tick 2640 lies 720 into its bar: beat 2.5.
    return 1 + double(tick % score.BarTicks()) / double(score.BeatTicks());
}

}  // namespace

bool Fill::IsFill() const {
    return hits > 0 && apart > kVariationHits;
}

double SongFigures::LevelRange() const {
    // Beyond its meaning this guards the dereferences below: on an empty list minmax_element
    // returns end() twice.
    if (sectionLevels.size() < 2) return 0;
    auto [softest, loudest] = std::minmax_element(
        sectionLevels.begin(), sectionLevels.end(),
        [](const SectionLevel& a, const SectionLevel& b) { return a.db < b.db; });
    return loudest->db - softest->db;
}

// The track pointers do not outlive this call: names are copied into the figures, which can be
// kept after the score is gone.
SongFigures MeasureSong(const Score& score) {
    std::vector<const Track*> pitched = PitchedTracks(score);
    SongFigures figures;
    figures.bars = score.bars;
    figures.ticks = score.end;
    figures.repeatedBars = RepeatedBars(score, pitched);
    if (!pitched.empty()) {
        figures.melody = pitched[0]->name;
        figures.melodyRepeats = RepeatedBars(score, {pitched[0]});
    }
    figures.clashes = Clashes(score, pitched);
    figures.velocitySpans = VelocitySpans(pitched);
    GroovesAndFills(score, figures);
    figures.sectionLevels = SectionLevels(score);
    figures.raggedEnds = RaggedEnds(score);
    return figures;
}

std::vector<CutNote> CutNotes(const Score& score, const std::vector<StreamNote>& stream) {
    std::vector<CutNote> cut;
    for (const StreamNote& note : stream) {
        // StreamNotes closes a note at whatever next event ends its key, so equal start and end
        // mean that event came at the very tick of the strike.
        if (note.end != note.start) continue;
        // Channels count from 0 in the stream and from 1 in this fallback name. Where several
        // tracks share the channel, the last of them gives its name.
        std::string part = "channel " + std::to_string(note.channel + 1);
        for (const Track& track : score.tracks)
            if (track.channel == note.channel) part = track.name;
        cut.push_back(
            {int(note.start / score.BarTicks()) + 1, Beat(score, note.start), part, note.key});
    }
    return cut;
}

std::string KeyName(int key) {
    static const char* const kNames[] = {"C",  "Db", "D",  "Eb", "E",  "F",
                                         "Gb", "G",  "Ab", "A",  "Bb", "B"};
    // Key 60 gives index 0 and octave 5 - 1, "C4"; key 61 is "Db4" and key 0 "C-1". The key must
    // not be negative, or the index leaves the table.
    return kNames[key % 12] + std::to_string(key / 12 - 1);
}

namespace {

// One decimal, as the figures print seconds and decibels.
std::string OneDecimal(double value) {
    // A stream of its own keeps the fixed format off the caller's, where beats must still print as
    // "2" or "2.5".
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << value;
    return text.str();
}

// Writes nothing for an empty list, so the count before it ends the line; the line break is left
// to the caller.
void PrintRepeats(std::ostream& out, const std::vector<std::pair<int, int>>& repeated) {
    for (size_t i = 0; i < repeated.size(); ++i)
        out << (i ? ", " : ": ") << repeated[i].first << " (as " << repeated[i].second << ")";
}

void PrintDrums(std::ostream& out, const SongFigures& figures) {
    out << "songc: " << figures.grooves.size() << " drum grooves played " << kGrooveBars
        << " bars or more (a bar's hits, crashes aside; a bar within " << kVariationHits
        << " hits of a groove is a variation of it)";
    for (size_t i = 0; i < figures.grooves.size(); ++i) {
        const Groove& groove = figures.grooves[i];
        out << (i ? "; " : ": ") << groove.bars.size() << " bars (" << BarList(groove.bars) << "), "
            << groove.hits << " hits";
        // A lone groove has -1 here and names no neighbour.
        if (groove.closest >= 0) out << ", " << groove.closest << " from the nearest";
    }
    out << "\n";
    // There is one entry a section, fill or not, so an empty list means a song without sections.
    if (figures.fills.empty()) return;
    int fills = int(std::count_if(figures.fills.begin(), figures.fills.end(),
                                  [](const Fill& fill) { return fill.IsFill(); }));
    out << "songc: fills into " << fills << " of " << figures.fills.size()
        << " sections (the bar before, more than " << kVariationHits << " hits from every groove)";
    for (size_t i = 0; i < figures.fills.size(); ++i) {
        const Fill& fill = figures.fills[i];
        out << (i ? "; " : ": ") << "bar " << fill.bar << " into \"" << fill.section << "\" "
            << fill.apart << (fill.IsFill() ? "" : " (no fill)");
    }
    out << "\n";
}

}  // namespace

// Up to the velocity spans each line is opened by a line break in the next output; from there on
// PrintDrums and the level line close their own. A line added between them has to fit the side it
// is on.
void PrintFigures(std::ostream& out, const SongFigures& figures) {
    out << "songc: " << figures.bars << " bars, " << figures.ticks << " ticks: a loop of "
        << OneDecimal(double(figures.ticks) / 100) << " s at 100 ticks/s, "
        << OneDecimal(double(figures.ticks) / 300) << " s at 300";
    out << "\nsongc: " << figures.melodyRepeats.size() << " bars of the "
        << (figures.melody.empty() ? "melody" : figures.melody) << " heard before";
    PrintRepeats(out, figures.melodyRepeats);
    out << "\nsongc: " << figures.repeatedBars.size()
        << " bars repeating an earlier bar in every pitched part";
    PrintRepeats(out, figures.repeatedBars);
    out << "\nsongc: " << figures.clashes.size() << " semitone clashes held an eighth or more";
    for (size_t i = 0; i < figures.clashes.size(); ++i) {
        const Clash& clash = figures.clashes[i];
        out << (i ? "; " : ": ") << "bar " << clash.bar << " beat " << clash.beat << ", "
            << clash.part << " " << KeyName(clash.key) << " against " << clash.otherPart << " "
            << KeyName(clash.otherKey) << " for " << clash.ticks << " ticks";
    }
    out << "\nsongc: velocity spans:";
    for (const VelocitySpan& span : figures.velocitySpans)
        out << " " << span.part << " " << span.Steps() << " (" << span.lowest << "-" << span.highest
            << ")";
    out << "\n";
    PrintDrums(out, figures);
    if (!figures.sectionLevels.empty()) {
        out << "songc: section levels estimated from their notes:";
        // The last bar is inclusive, hence the - 1: 8 bars from bar 9 print as "bars 9-16".
        for (const SectionLevel& level : figures.sectionLevels)
            out << " \"" << level.name << "\" (bars " << level.firstBar << "-"
                << level.firstBar + level.bars - 1 << ") " << OneDecimal(level.db) << " dB;";
        out << " " << OneDecimal(figures.LevelRange()) << " dB from the softest to the loudest\n";
    }
    out << "songc: loop: ";
    if (figures.raggedEnds.empty()) out << "every track ends at the last bar line";
    for (size_t i = 0; i < figures.raggedEnds.size(); ++i)
        out << (i ? ", " : "") << figures.raggedEnds[i].first << " ends at tick "
            << figures.raggedEnds[i].second << ", not " << figures.ticks;
    out << "\nsongc: " << figures.cutNotes.size()
        << " notes cut by the stream's order at equal ticks";
    for (size_t i = 0; i < figures.cutNotes.size(); ++i) {
        const CutNote& cut = figures.cutNotes[i];
        out << (i ? "; " : ": ") << "bar " << cut.bar << " beat " << cut.beat << " " << cut.part
            << " " << KeyName(cut.key);
    }
    out << "\n";
}
