// desktop_play: plays MIDI through the Linux layer's own MIDI out, opened offline (the soundfont
// choice, settings and synthesiser the game has), and writes what the synthesiser gave, before
// the limiter, as raw interleaved float stereo: the desktop's side of the comparison in
// web_mix.mjs, which plays the same messages through the page's synthesiser.
//   desktop_play RATE STEP_FRAMES STEPS OUTPUT < MESSAGES
// MESSAGES: one "STEP MESSAGE" a line, steps in order; MESSAGE is a packed short message, or -1
// for a reset. Each step's messages are sent before its frames are rendered.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/linux/midi_out.h"
#include "platform/win32.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: desktop_play RATE STEP_FRAMES STEPS OUTPUT < MESSAGES\n");
        return 2;
    }
    const int rate = std::atoi(argv[1]);
    const int stepFrames = std::atoi(argv[2]);
    const long steps = std::atol(argv[3]);
    if (rate <= 0 || stepFrames <= 0 || steps < 0) {
        std::fprintf(stderr, "desktop_play: RATE, STEP_FRAMES and STEPS must be numbers\n");
        return 2;
    }
    SetOfflineMidiOut(rate);
    HMIDIOUT out = nullptr;
    if (midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        std::fprintf(stderr, "desktop_play: the layer's offline output did not open (see above)\n");
        return 1;
    }
    std::FILE* file = std::fopen(argv[4], "wb");
    if (file == nullptr) {
        std::perror(argv[4]);
        return 1;
    }
    std::vector<float> raw(2 * size_t(stepFrames)), heard(raw.size());
    long step = 0;
    long long message = 0;
    bool pending = std::scanf("%ld %lld", &step, &message) == 2;
    for (long at = 0; at < steps; ++at) {
        for (; pending && step <= at; pending = std::scanf("%ld %lld", &step, &message) == 2) {
            if (message < 0) {
                midiOutReset(out);
            } else {
                midiOutShortMsg(out, DWORD(message));
            }
        }
        float lowestGain = 1;
        RenderMidiOut(out, stepFrames, raw.data(), heard.data(), lowestGain);
        std::fwrite(raw.data(), sizeof(float), raw.size(), file);
    }
    midiOutClose(out);
    if (std::fclose(file) != 0) {
        std::perror(argv[4]);
        return 1;
    }
    return 0;
}
