// The figures of bench/run, computed in one place from what its runs left in a folder: medians,
// ratios against the floors, the targets, the sound's latency and the conditions. Prints the
// table; with DOC, also writes the measured section into that file between its bench/run
// markers (or appends it).
//
//   plumvane_figures WORK [DOC]
//
// WORK holds, from bench/run:
//   conditions                 "runs N", "load L1 L2 L3", "renderer TEXT", "atlas WIDTH HEIGHT"
//   startup.KIND, cold.KIND    "START_NS FIRST_SWAP_NS" a run (KIND: game, replay, bare, silent)
//   SCREEN.KIND                "FPS_SUM SECONDS CPU_TICKS TICKS_A_SECOND PEAK_KIB CLOSE_MS" a run
//                              (SCREEN: waiting, play)
//   keys.log, times            the key presses (plumvane_frames), the notes (bench/audio_times)
//   frame.txt                  plumvane_frame_bench's console output
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Set by main from its first argument before any figure is computed; the readers below put it in
// front of their file names.
std::string work;

// The format must hold exactly one floating-point conversion, since one double is passed. Text
// past 63 characters is cut.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The rows of a file of numbers, each split into its numbers.
std::vector<std::vector<double>> Rows(const std::string& name) {
    std::vector<std::vector<double>> rows;
    // A file that cannot be opened yields no lines, so a missing measurement comes back as no rows
    // and ends as NAN in Median.
    std::ifstream file(work + "/" + name);
    for (std::string line; std::getline(file, line);) {
        std::istringstream fields(line);
        std::vector<double> row;
        // Reading stops at the first field that is not a number, so "12 x 3" gives a row of 12
        // alone.
        for (double value; fields >> value;) row.push_back(value);
        // A blank line is not counted as a run.
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

// Takes its own copy, because sorting must not disturb the caller's order.
double Median(std::vector<double> values) {
    // NAN stands for "not measured". It passes through the ratios, and since comparing with NAN
    // gives false, a target that rests on it reads as missed.
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An even count takes the mean of the middle two: 1, 2, 3, 10 gives 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median over the runs in a file of what each run's row gives.
template <typename Of>
double MedianOf(const std::string& name, Of of) {
    // Each row is reduced to its figure first and the median is taken over those, so a ratio is
    // formed within a run and not between two medians.
    std::vector<double> values;
    for (const auto& row : Rows(name)) values.push_back(of(row));
    return Median(values);
}

double StartupMs(const std::string& name) {
    // The two stamps share a clock in nanoseconds: 2000000000 and 2250000000 make 250 ms.
    return MedianOf(name, [](const auto& r) { return r.size() < 2 ? NAN : (r[1] - r[0]) / 1e6; });
}

struct Screen {
    // Each member is a median of its own, so the four need not come from the same run.
    double fps, cpuMs, peakMib, closeMs;
};

Screen ScreenFigures(const std::string& name) {
    auto at = [](const std::vector<double>& r, size_t i) { return i < r.size() ? r[i] : NAN; };
    // FPS_SUM adds up one reading a second, so over SECONDS it gives the mean rate, rounded to
    // whole frames: 299 over 5 is 59.8, hence 60. It also serves as the number of frames for the
    // CPU time: 150 ticks at 100 a second are 1500 ms, over 300 frames 5 ms each. The peak goes
    // from KiB to MiB.
    return {
        MedianOf(name, [&](const auto& r) { return std::nearbyint(at(r, 0) / at(r, 1)); }),
        MedianOf(name, [&](const auto& r) { return at(r, 2) / at(r, 3) * 1000 / at(r, 0); }),
        MedianOf(name, [&](const auto& r) { return at(r, 4); }) / 1024,
        MedianOf(name, [&](const auto& r) { return at(r, 5); }),
    };
}

// The first word of a line and the rest, for the text files.
std::map<std::string, std::string> Keyed(const std::string& name) {
    std::map<std::string, std::string> keyed;
    std::ifstream file(work + "/" + name);
    for (std::string line; std::getline(file, line);) {
        const size_t space = line.find(' ');
        // A line without a space has no value and is left out. Where a key comes twice, emplace
        // keeps the first.
        if (space != std::string::npos)
            keyed.emplace(line.substr(0, space), line.substr(space + 1));
    }
    return keyed;
}

struct Latency {
    // In milliseconds, one entry in each list for every press matched to a note; the three grow
    // together.
    std::vector<double> keyToSynth, synthToSample, keyToSample;
    double deviceMs = NAN;
    std::string device;
};

// Each key press against the first flap note (channel 0, velocity 100) played after it within
// 50 ms; presses that made no flap (the bird had crashed) are left out.
Latency LatencyFigures() {
    std::vector<double> keys;
    {
        std::ifstream file(work + "/keys.log");
        std::string word;
        for (std::string line; std::getline(file, line);) {
            std::istringstream fields(line);
            double ns = 0;
            // Lines of the log that do not start with "key" and a number are passed over.
            if (fields >> word >> ns && word == "key") keys.push_back(ns);
        }
    }
    struct Note {
        double played, rendered;
    };
    std::vector<Note> notes;
    Latency latency;
    std::ifstream file(work + "/times");
    for (std::string line; std::getline(file, line);) {
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        if (word == "device") {
            double rate = 0, frames = 0;
            fields >> rate >> frames;
            // The time one buffer lasts: 512 frames at 44100 Hz are about 11.6 ms. Main holds the
            // key-to-sample latency against it.
            latency.deviceMs = frames / rate * 1000;
            latency.device = Format("%.0f frames at ", frames) + Format("%.0f Hz", rate);
        }
        int channel = -1, key = -1, velocity = -1;
        Note note{};
        // The word is tested first, so the fields are read as numbers only on a noteon line, and a
        // line that breaks off early is dropped.
        if (word == "noteon" &&
            fields >> channel >> key >> velocity >> note.played >> note.rendered && channel == 0 &&
            velocity == 100) {
            notes.push_back(note);
        }
    }
    // Index of the first note not yet used or passed. It only moves forward, so keys and notes
    // must both be in order of time.
    size_t next = 0;
    for (double key : keys) {
        while (next < notes.size() && notes[next].played < key) ++next;
        // No note is left for this press, nor for the later ones.
        if (next == notes.size()) break;
        const Note& note = notes[next];
        // The note is not used up here, so a later press can still claim it. With presses at 0 and
        // 400 ms and a note at 401, the first press is skipped and the second gets 1 ms.
        if (note.played - key > 50e6) continue;
        latency.keyToSynth.push_back((note.played - key) / 1e6);
        latency.synthToSample.push_back((note.rendered - note.played) / 1e6);
        latency.keyToSample.push_back((note.rendered - key) / 1e6);
        // A note answers one press only; two presses before the same note do not both count it.
        ++next;
    }
    return latency;
}

struct FrameBench {
    // NAN until the matching line is found. Main stops without the first two, while layers only
    // goes into the written text.
    double gameUs = NAN, replayUs = NAN, layers = NAN;
};

// The CPU time of the median repetition, in microseconds: the machine may be shared, and wall
// time would count the time other processes had the CPU.
FrameBench FrameBenchFigures() {
    FrameBench bench;
    std::ifstream file(work + "/frame.txt");
    for (std::string line; std::getline(file, line);) {
        std::istringstream fields(line);
        std::string name, wallUnit, cpuUnit;
        double wall = 0, cpu = 0;
        // Headings and rules in the console output do not fit the pattern of name, number, unit,
        // number, unit and drop out here.
        if (!(fields >> name >> wall >> wallUnit >> cpu >> cpuUnit)) continue;
        // Brings the time to microseconds, so 2500 ns becomes 2.5. A unit not listed is taken to
        // be microseconds already.
        const double scale = cpuUnit == "ns"   ? 1e-3
                             : cpuUnit == "ms" ? 1e3
                             : cpuUnit == "s"  ? 1e6
                                               : 1;
        if (name == "BM_Frame_median") bench.gameUs = cpu * scale;
        if (name == "BM_FrameCallsOnly_median") {
            bench.replayUs = cpu * scale;
            // What follows the two times on the line is searched word by word for the counter.
            for (std::string field; fields >> field;) {
                // The prefix is 14 characters long, which is where the number starts.
                if (field.rfind("window_layers=", 0) == 0)
                    bench.layers = std::atof(field.c_str() + 14);
            }
        }
    }
    return bench;
}

// ---- The page beside its floor (bench/page/run.mjs)
// ---------------------------------------------- page.VIEW.SCREEN: "PAGE_MS FLOOR_MS PAGE_FRAMES
// FLOOR_FRAMES" a run, the renderer main thread's CPU ms per animation frame in Chromium; no files
// where the page was not measured.

struct PageFigures {
    // These hold the same words as the file name; main compares them with "phone" and "play" to
    // label the row.
    std::string view, screen;
    double pageMs, floorMs;
};

std::vector<PageFigures> PageFiguresAll() {
    // The loops fix the order of the table's rows: desktop before phone, and waiting before play
    // within each.
    std::vector<PageFigures> all;
    for (const char* view : {"desktop", "phone"}) {
        for (const char* screen : {"waiting", "play"}) {
            const std::string name = std::string("page.") + view + "." + screen;
            // A combination without data gets no row at all, instead of a row of NAN.
            if (Rows(name).empty()) continue;
            auto at = [](const std::vector<double>& r, size_t i) {
                return i < r.size() ? r[i] : NAN;
            };
            all.push_back({view, screen, MedianOf(name, [&](const auto& r) { return at(r, 0); }),
                           MedianOf(name, [&](const auto& r) { return at(r, 1); })});
        }
    }
    return all;
}

std::string Ratio(double a, double b) {
    // The first argument is the game's figure and the second the one it is held against, so 2.1
    // and 2.0 give "1.05x".
    return Format("%.2fx", a / b);
}

std::string More(double a, double b) {
    // The plus flag prints the sign of a gain as well: 52.3 against 48.1 gives "+4.2".
    return Format("%+.1f", a - b);
}

// Callers pass a comparison; one made with NAN is false and shows as missed.
std::string Verdict(bool met) {
    return met ? "met" : "**missed**";
}

std::string Row(const std::vector<std::string>& cells) {
    std::string row = "|";
    // An empty cell keeps its bar, so the later cells stay in their columns: "a", "", "b" becomes
    // "| a | | b |". The table's header has eight columns, and each row must bring as many cells.
    for (const std::string& cell : cells) row += cell.empty() ? " |" : " " + cell + " |";
    return row + "\n";
}

std::string FirstLine(const std::string& path, const std::string& key) {
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        // The key must open the line. The value begins two characters after the position of the
        // colon, past the colon and one space.
        if (line.rfind(key, 0) == 0) return line.substr(line.find(':') + 2);
    }
    return "unknown";
}

std::string Text(const std::string& path) {
    // A file that cannot be opened reads as empty text, so WriteSection can start a document that
    // does not exist yet.
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Replaces the section between the markers, or appends it under a heading of its own.
bool WriteSection(const std::string& doc, const std::string& section) {
    const std::string begin = "<!-- bench/run: begin -->", end = "<!-- bench/run: end -->";
    // The document must be read in full before the output stream below opens it, since opening
    // empties the file.
    std::string text = Text(doc);
    const size_t from = text.find(begin), to = text.find(end);
    if (from != std::string::npos && to != std::string::npos && from < to) {
        // The range covers both markers. The section brings its own pair, so the next run finds
        // them again.
        text.replace(from, to + end.size() - from, section);
    } else {
        // A document that already has text gets a newline before the heading; an empty one starts
        // with the heading itself.
        text += (text.empty() ? "" : "\n") + std::string("## Measurements against a floor\n\n") +
                section + "\n";
    }
    std::ofstream file(doc);
    file << text;
    return bool(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: plumvane_figures WORK [DOC]\n");
        return 2;
    }
    work = argv[1];
    std::map<std::string, std::string> conditions = Keyed("conditions");
    // Indexing gives an empty string for a key that is not in the file, so a missing condition
    // leaves a gap in the text and does not stop the program.
    const std::string runs = conditions["runs"];

    // The silent runs have no row in the table; their figure appears in the notes of the written
    // section.
    const double startupGame = StartupMs("startup.game"),
                 startupReplay = StartupMs("startup.replay"),
                 startupBare = StartupMs("startup.bare"),
                 startupSilent = StartupMs("startup.silent");
    const double coldGame = StartupMs("cold.game"), coldReplay = StartupMs("cold.replay"),
                 coldBare = StartupMs("cold.bare");
    // The bare window is read for the waiting screen alone, and the rows for play are held against
    // that same figure.
    const Screen waitGame = ScreenFigures("waiting.game"),
                 waitReplay = ScreenFigures("waiting.replay"),
                 waitBare = ScreenFigures("waiting.bare"), playGame = ScreenFigures("play.game"),
                 playReplay = ScreenFigures("play.replay");
    const Latency latency = LatencyFigures();
    const FrameBench frame = FrameBenchFigures();
    // These two are required, and the check comes before anything is printed or written. Other
    // missing measurements go on as NAN.
    if (std::isnan(frame.gameUs) || std::isnan(frame.replayUs)) {
        std::fprintf(stderr, "plumvane_figures: no medians in %s/frame.txt\n", work.c_str());
        return 1;
    }
    const double keyToSample = Median(latency.keyToSample);
    std::string range = "n/a";
    // On an empty list minmax_element returns the end, which must not be dereferenced, so the
    // range stays "n/a".
    if (!latency.keyToSample.empty()) {
        const auto [low, high] =
            std::minmax_element(latency.keyToSample.begin(), latency.keyToSample.end());
        range = Format("%.1f", *low) + "-" + Format("%.1f", *high);
    }

    auto ms1 = [](double v) { return Format("%.1f", v); };
    // The rates are medians of whole numbers, and %g prints them without needless zeros: 60, or
    // 60.5 from an even count of runs.
    auto num = [](double v) { return Format("%g", v); };
    const double startupRatio = startupGame / startupReplay;
    const double waitRatio = waitGame.fps / waitReplay.fps,
                 playRatio = playGame.fps / playReplay.fps;
    // The last column has no title; it takes the verdict.
    std::string table =
        "| What | Plumvane | Replay floor | Against it | Bare window | Against it | Target (replay "
        "floor) | |\n|---|---|---|---|---|---|---|---|\n";
    // The ratio is rounded to the two places it is printed with before the test, so verdict and
    // figure agree: 1.054 shows as 1.05x and is met, 1.056 shows as 1.06x and is missed.
    table += Row({"Start-up to the first SwapBuffers returned, ms (shader cache warm)",
                  ms1(startupGame), ms1(startupReplay), Ratio(startupGame, startupReplay),
                  ms1(startupBare), Ratio(startupGame, startupBare), "at most 1.05x",
                  Verdict(std::round(startupRatio * 100) / 100 <= 1.05)});
    table += Row({"Start-up, shader cache off (median of 3), ms", ms1(coldGame), ms1(coldReplay),
                  Ratio(coldGame, coldReplay), ms1(coldBare), Ratio(coldGame, coldBare),
                  "at most 1.05x", Verdict(std::round(coldGame / coldReplay * 100) / 100 <= 1.05)});
    table += Row({"Close request (SIGTERM) to exit, ms", ms1(waitGame.closeMs),
                  ms1(waitReplay.closeMs), Ratio(waitGame.closeMs, waitReplay.closeMs),
                  ms1(waitBare.closeMs), Ratio(waitGame.closeMs, waitBare.closeMs), "at most 1.10x",
                  Verdict(std::round(waitGame.closeMs / waitReplay.closeMs * 100) / 100 <= 1.10)});
    // More frames are better, so the target is a lower bound here: 57 against 60 is 0.95 and still
    // met.
    table += Row({"Frames a second, waiting screen", num(waitGame.fps), num(waitReplay.fps),
                  Ratio(waitGame.fps, waitReplay.fps), num(waitBare.fps),
                  Ratio(waitGame.fps, waitBare.fps), "at least 0.95x",
                  Verdict(std::round(waitRatio * 100) / 100 >= 0.95)});
    table += Row({"Frames a second, in play", num(playGame.fps), num(playReplay.fps),
                  Ratio(playGame.fps, playReplay.fps), num(waitBare.fps),
                  Ratio(playGame.fps, waitBare.fps), "at least 0.95x",
                  Verdict(std::round(playRatio * 100) / 100 >= 0.95)});
    // Memory is judged by difference and not by ratio. The verdict subtracts the figures as
    // printed, to a tenth: 50.04 and 44.04 count as 50.0 and 44.0, which is 6 and met.
    table +=
        Row({"Peak resident memory in play, MiB", ms1(playGame.peakMib), ms1(playReplay.peakMib),
             More(playGame.peakMib, playReplay.peakMib) + " MiB", ms1(waitBare.peakMib),
             More(playGame.peakMib, waitBare.peakMib) + " MiB", "at most +6 MiB",
             Verdict(std::round(playGame.peakMib * 10) / 10 -
                         std::round(playReplay.peakMib * 10) / 10 <=
                     6)});
    table += Row({"Work per frame (Update + Render on a GL that does nothing), CPU µs",
                  Format("%.2f", frame.gameUs), Format("%.2f", frame.replayUs),
                  Ratio(frame.gameUs, frame.replayUs), "", "", "at most 0.6x the floor's replay",
                  Verdict(std::round(frame.gameUs / frame.replayUs * 100) / 100 <= 0.6)});
    // The count is of presses matched to a note, not of all presses in the log. Rows without a
    // target leave the verdict empty.
    table += Row({"Flap key to the note-on in the synthesiser, ms (median of " +
                      std::to_string(latency.keyToSample.size()) + ")",
                  Format("%.2f", Median(latency.keyToSynth)), "", "", "", "", "", ""});
    table += Row({"Note-on to its first rendered sample, ms",
                  Format("%.2f", Median(latency.synthToSample)), "", "", "", "", "", ""});
    // This median is taken over whole key-to-sample times, so it need not equal the sum of the two
    // medians above.
    table += Row({"Flap key to the first rendered sample, ms (" + range + ")",
                  Format("%.2f", keyToSample), "", "", "", "",
                  "at most the device buffer's time (next row)",
                  Verdict(std::round(keyToSample / latency.deviceMs * 100) / 100 <= 1.0)});
    table += Row({"Device buffer SDL reports (" + latency.device + "), ms",
                  Format("%.2f", latency.deviceMs), "", "", "", "", "", ""});
    // Kept for the written section too, which describes the page measurement only if there are
    // rows for it.
    const std::vector<PageFigures> page = PageFiguresAll();
    for (const PageFigures& p : page) {
        const std::string where =
            p.view == "phone" ? "a phone's 844 x 390 at 3x" : "a desktop's 1280 x 900";
        const std::string screen = p.screen == "play" ? "in play" : "waiting screen";
        table += Row({"Page: main thread's CPU time a frame in Chromium, " + where + ", " + screen +
                          ", ms (page floor: the captured calls through the page's GL)",
                      Format("%.3f", p.pageMs), Format("%.3f", p.floorMs),
                      Ratio(p.pageMs, p.floorMs), "", "", "at most 1.2x",
                      Verdict(std::round(p.pageMs / p.floorMs * 100) / 100 <= 1.2)});
    }
    // Printed before the document is touched, so the table is on the console even if the write
    // fails.
    std::fputs(table.c_str(), stdout);
    if (argc < 3) return 0;

    // The file's name alone: the section is committed, and a path would be this machine's.
    const std::string played = Keyed("times")["soundfont"];
    std::error_code error;
    // With the error code canonical does not throw. It resolves symbolic links, so the name is
    // that of the file behind a link; if that fails, the name comes from the path as recorded.
    const auto real = std::filesystem::canonical(played, error);
    const std::string soundfont = (error ? std::filesystem::path(played) : real).filename();
    char date[16];
    const std::time_t now = std::time(nullptr);
    // The date is in UTC and takes 10 characters and the terminator, within the 16.
    std::strftime(date, sizeof date, "%Y-%m-%d", std::gmtime(&now));
    std::string loadEnd = Text("/proc/loadavg");
    // The nested searches find the third space, and the text before it is the three averages:
    // "0.10 0.20 0.30 1/234 567" becomes "0.10 0.20 0.30".
    loadEnd = loadEnd.substr(0, loadEnd.find(' ', loadEnd.find(' ', loadEnd.find(' ') + 1) + 1));
    // The sizes are only printed, so they stay text; without the line both are empty.
    std::istringstream atlas(conditions["atlas"]);
    std::string atlasWidth, atlasHeight;
    atlas >> atlasWidth >> atlasHeight;

    // This marker and the one that closes the section must match those in WriteSection letter for
    // letter, or the next run would append a second section instead of replacing this one.
    std::string section = "<!-- bench/run: begin -->\n";
    section += "Measured by `bench/run` on " + std::string(date) + ": medians of " + runs +
               " runs of each program, taken in turn. " +
               std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " CPUs (" +
               FirstLine("/proc/cpuinfo", "model name") + "), load average " + conditions["load"] +
               " at the start and " + loadEnd +
               " at the end; audio on SDL's dummy driver (the synthesiser runs) with the "
               "soundfont " +
               soundfont + "; Xvfb with " + conditions["renderer"] +
               "; Mesa's shader cache warm unless the row says otherwise.\n\n";
    section += table + "\n";
    section +=
        "- Start-up: from just before the process starts to the return of its first "
        "SwapBuffers, which the game's bench build (`plumvane_frames`, the game's own loop ended "
        "after a frame) and the floor print; the replay floor uploads the game's two atlases (" +
        atlasWidth + " x " + atlasHeight +
        ") and draws the waiting screen's captured frame. Without its synthesiser (no audio "
        "driver) the game took " +
        ms1(startupSilent) +
        " ms.\n"
        "- Close: from SIGTERM (the game turns it into WM_QUIT, as a click on the close box ends "
        "in) to the end of the process, after 7 s on the waiting screen.\n"
        "- Frames: the frame rate in each program's caption (the game's rule: mean frame time "
        "over each second, with the loop's 1 ms sleep), read once a second for five seconds from "
        "2 s after the start; in play the game is clicked into and flapped every 0.4 s, and the "
        "replay floor draws the captured frame of play with six pipes, whose quads cover the "
        "window " +
        Format("%.1f", frame.layers) +
        " times. The bare window's rate is the same in both rows. CPU time per frame, all "
        "threads: waiting screen " +
        Format("%.3f", waitGame.cpuMs) + " ms against " + Format("%.3f", waitReplay.cpuMs) +
        "; in play " + Format("%.3f", playGame.cpuMs) + " ms against " +
        Format("%.3f", playReplay.cpuMs) +
        ".\n"
        "- Memory: peak resident size of the runs in play (waiting screen: " +
        ms1(waitGame.peakMib) + " MiB against " + ms1(waitReplay.peakMib) +
        ").\n"
        "- Work per frame: `plumvane_frame_bench`, the frame of play; the replay floor is the "
        "same frame's GL calls replayed into the same null GL from memory, with nothing "
        "computed.\n" +
        (page.empty()
             ? std::string()
             : "- Page: `bench/page/run.mjs`, headless Chromium on the CPU (SwiftShader), the "
               "published page and its floor in turn (`bench/page/floor.html`: the captured "
               "start-up once, then the screen's captured frame each animation frame, through the "
               "page's own GL subset on a canvas laid out as the page's); the renderer main "
               "thread's CPU time in its tasks, from Chromium's trace over 3 s, per animation "
               "frame; in play the page is flapped every 0.4 s (on the phone by taps).\n") +
        "- Latency: `plumvane_frames` with `bench/audio_times.cpp` preloaded; the key time is "
        "when the layer hands the game the key press, the note-on's when the synthesiser has "
        "taken it, the sample's when the audio callback that first rendered it returns.\n\n"
        "Rerun with `bench/run` (or `bench/run 9` for nine runs each).\n"
        "<!-- bench/run: end -->";
    if (!WriteSection(argv[2], section)) {
        std::fprintf(stderr, "plumvane_figures: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
