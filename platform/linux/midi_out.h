// What the Linux MIDI out (midi_out.cpp) offers beyond the winmm calls: an output rendered on
// demand instead of by an audio device, through which the mix measurement (tools/mix) plays the
// game exactly as it ships, and the timing of the messages sent while the synthesiser starts.
#pragma once

#include <fluidsynth.h>

#include <cstdint>

#include "platform/win32.h"

// While set to a rate above 0, midiOutOpen opens an offline output at that rate: no audio device,
// the synthesiser (same soundfont choice, settings, room and limiter) built before the open
// returns, and sound only as RenderMidiOut asks for it. 0 goes back to the audio device.
void SetOfflineMidiOut(int sampleRate);

// Renders the next frames of an offline output, interleaved stereo: `raw` the synthesiser's own
// output (may be null), `heard` what comes out of the room and the limiter, and the limiter's
// lowest gain over them. False, and nothing rendered, for a handle that is no open offline output.
bool RenderMidiOut(HMIDIOUT handle, int frames, float* raw, float* heard, float& lowestGain);

// While set, every message and reset sent to an offline output is handed to `tap` first, a
// reset as -1: the stream exactly as the game sent it, for replaying elsewhere (the page's mix).
void TapOfflineMidiOut(void (*tap)(int64_t message));

// The synthesiser of an open offline output (voices, channel settings), null otherwise.
fluid_synth_t* MidiOutSynthesiser(HMIDIOUT handle);

// midiOutClose silences the output at once, but releases its audio device and frees its
// synthesiser on a thread of its own (SDL's close waits out its audio thread's last sleeps, and
// FluidSynth takes its time to free a synthesiser that has played). This waits until every
// closed output's device and synthesiser are released: what a device wrote (SDL's disk
// driver's file) is complete from then on. The next midiOutOpen waits too; the program's end
// waits only for the disk driver, and leaves any other device to the process's exit.
void WaitForClosedAudio();

// The window layer's side (gl_context.cpp): from the first GL context made until the first frame is
// on screen, outputs opened meanwhile wait to start their synthesiser's worker, so that the
// start-up shares no CPU with it. The second SwapBuffers (the first frame has been shown), or
// the context's deletion before it, starts them; an output opened later starts its worker at
// once.
void HoldSynthesisersForFirstFrame();
void StartHeldSynthesisers();

// When each message sent while the synthesiser starts is played, and those sent soon after:
// the queued ones keep their spacing, counted from the moment it is ready (the first waits for
// it). The delay that leaves is then taken back a tenth of each interval between messages at a
// time, so nothing overtakes what was queued, no interval shrinks by more than a tenth, and
// after ten times the delay the output plays each message as it is sent again. Times in ns.
class CatchUp {
public:
    // The synthesiser is ready at `now`; the first message queued was sent at `firstSent`.
    void Ready(int64_t firstSent, int64_t now);
    // The time a message sent at `sent` (in the order sent) is to be played.
    int64_t Due(int64_t sent);
    // True once messages are played as they are sent.
    bool CaughtUp() const {
        return delay_ == 0;
    }

private:
    int64_t readyAt_ = 0;
    int64_t delay_ = 0;
    int64_t lastSent_ = 0;
};
