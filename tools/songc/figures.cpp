#include "tools/songc/figures.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace {

// A note as it sounds within one bar: clipped to the bar, times from the bar line, and whether
// it was struck before the bar (held over, it is not heard as struck again).
using BarNote = std::tuple<long, long, int, bool>;  // start, end, key, held over

std::vector<const Track*> PitchedTracks(const Score& score) {
    std::vector<const Track*> pitched;
    for (const Track& track : score.tracks)
        if (!track.IsDrums()) pitched.push_back(&track);
    return pitched;
}

std::vector<BarNote> NotesInBar(const Track& track, long barStart, long barEnd) {
    std::vector<BarNote> notes;
    for (const Note& note : track.notes) {
        if (note.end <= barStart || note.start >= barEnd) continue;
        notes.emplace_back(std::max(note.start, barStart) - barStart,
                           std::min(note.end, barEnd) - barStart, note.key, note.start < barStart);
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

std::vector<std::pair<int, int>> RepeatedBars(const Score& score,
                                              const std::vector<const Track*>& pitched) {
    // Each bar's contents: one list of notes a pitched part.
    std::vector<std::vector<std::vector<BarNote>>> bars;
    for (int bar = 0; bar < score.bars; ++bar) {
        long start = bar * score.BarTicks();
        std::vector<std::vector<BarNote>> parts;
        for (const Track* track : pitched)
            parts.push_back(NotesInBar(*track, start, start + score.BarTicks()));
        bars.push_back(parts);
    }
    std::vector<std::pair<int, int>> repeated;
    for (size_t bar = 1; bar < bars.size(); ++bar) {
        auto earlier = std::find(bars.begin(), bars.begin() + long(bar), bars[bar]);
        if (earlier != bars.begin() + long(bar))
            repeated.emplace_back(int(bar) + 1, int(earlier - bars.begin()) + 1);
    }
    return repeated;
}

bool SemitoneApart(int key, int otherKey) {
    int interval = std::abs(key - otherKey) % 12;
    return interval == 1 || interval == 11;
}

std::vector<Clash> Clashes(const Score& score, const std::vector<const Track*>& pitched) {
    const long eighth = score.division / 2;
    std::vector<Clash> clashes;
    for (size_t a = 0; a < pitched.size(); ++a) {
        for (size_t b = a + 1; b < pitched.size(); ++b) {
            for (const Note& note : pitched[a]->notes) {
                for (const Note& other : pitched[b]->notes) {
                    long from = std::max(note.start, other.start);
                    long until = std::min(note.end, other.end);
                    if (until - from < eighth || !SemitoneApart(note.key, other.key)) continue;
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
        VelocitySpan span{track->name, 127, 0};
        for (const Note& note : track->notes) {
            span.lowest = std::min(span.lowest, note.velocity);
            span.highest = std::max(span.highest, note.velocity);
        }
        if (track->notes.empty()) span.lowest = span.highest = 0;
        spans.push_back(span);
    }
    return spans;
}

}  // namespace

SongFigures MeasureSong(const Score& score) {
    std::vector<const Track*> pitched = PitchedTracks(score);
    SongFigures figures;
    figures.bars = score.bars;
    figures.repeatedBars = RepeatedBars(score, pitched);
    figures.clashes = Clashes(score, pitched);
    figures.velocitySpans = VelocitySpans(pitched);
    return figures;
}

std::string KeyName(int key) {
    static const char* const kNames[] = {"C",  "Db", "D",  "Eb", "E",  "F",
                                         "Gb", "G",  "Ab", "A",  "Bb", "B"};
    return kNames[key % 12] + std::to_string(key / 12 - 1);
}

void PrintFigures(std::ostream& out, const SongFigures& figures) {
    out << "songc: " << figures.bars << " bars, " << figures.repeatedBars.size()
        << " repeating an earlier bar in every pitched part";
    for (size_t i = 0; i < figures.repeatedBars.size(); ++i)
        out << (i ? ", " : ": ") << figures.repeatedBars[i].first << " (as "
            << figures.repeatedBars[i].second << ")";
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
}
