// winmm MIDI out on the page's synthesiser (midi_synth.js: our synthesiser in an AudioWorklet).
//
// Implemented: midiOutOpen of MIDI_MAPPER (or device 0) with CALLBACK_NULL; midiOutShortMsg for
// the channel messages, in order; midiOutReset (every note off on every channel); midiOutClose.
// A handle is valid from a successful open until its close; any other handle gets
// MMSYSERR_INVALHANDLE and nothing happens. The audio starts at the page's first user gesture;
// until then the calls succeed and nothing sounds.
// Not implemented: callbacks, other device ids, system messages, long messages, volume.
#include <memory>

#include "platform/web/web_platform.h"

struct HMIDIOUT__ {};

namespace {

// The page has one synthesiser, and so one open handle at a time.
std::unique_ptr<HMIDIOUT__>& Open() {
    static std::unique_ptr<HMIDIOUT__> open;
    return open;
}

bool Live(HMIDIOUT handle) {
    return handle != nullptr && handle == Open().get();
}

}  // namespace

MMRESULT WINAPI midiOutOpen(LPHMIDIOUT handle, UINT deviceId, DWORD_PTR, DWORD_PTR, DWORD flags) {
    if (handle == nullptr) return MMSYSERR_ERROR;
    if (deviceId != MIDI_MAPPER && deviceId != 0) return MMSYSERR_BADDEVICEID;
    if (flags != CALLBACK_NULL) return MMSYSERR_ERROR;
    if (Open() != nullptr) return MMSYSERR_ALLOCATED;
    if (!plumvane_midi_open()) return MMSYSERR_NODRIVER;
    Open() = std::make_unique<HMIDIOUT__>();
    *handle = Open().get();
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiOutReset(HMIDIOUT handle) {
    if (!Live(handle)) return MMSYSERR_INVALHANDLE;
    plumvane_midi_reset();
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiOutShortMsg(HMIDIOUT handle, DWORD message) {
    if (!Live(handle)) return MMSYSERR_INVALHANDLE;
    plumvane_midi_send(message);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiOutClose(HMIDIOUT handle) {
    if (!Live(handle)) return MMSYSERR_INVALHANDLE;
    plumvane_midi_reset();
    Open().reset();
    return MMSYSERR_NOERROR;
}
