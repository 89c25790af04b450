// winmm MIDI out for the tests: midiOutOpen, midiOutReset, midiOutShortMsg, midiOutClose.
//
// Handles are numbers that are never dereferenced; each open one is kept in a registry, and a
// call on any other handle (never opened, or closed already) returns MMSYSERR_INVALHANDLE and
// does nothing. Every call is logged with its arguments, and the messages midiOutShortMsg
// accepted are kept in order. The device id, callback and flags are logged but not checked.
#include <algorithm>

#include "platform/fake/fake.h"
#include "platform/fake/fake_internal.h"

namespace fake {
namespace {

struct MidiOut {
    std::vector<uint32_t> messages;
    std::vector<HMIDIOUT> open;
    uintptr_t nextHandle = 0x7100;
    MMRESULT failOpen = MMSYSERR_NOERROR;
};

MidiOut& State() {
    static MidiOut midi;
    return midi;
}

bool IsOpen(HMIDIOUT handle) {
    const auto& open = State().open;
    return handle != nullptr && std::find(open.begin(), open.end(), handle) != open.end();
}

}  // namespace

std::vector<uint32_t> MidiMessages() {
    return State().messages;
}

void FailMidiOpen(MMRESULT code) {
    State().failOpen = code;
}

namespace detail {
void ResetMidi() {
    State() = MidiOut{};
}
}  // namespace detail
}  // namespace fake

using fake::detail::Id;

MMRESULT WINAPI midiOutOpen(LPHMIDIOUT handle, UINT deviceId, DWORD_PTR callback,
                            DWORD_PTR instance, DWORD flags) {
    fake::Record({"midiOutOpen",
                  {static_cast<int64_t>(deviceId), static_cast<int64_t>(callback),
                   static_cast<int64_t>(instance), static_cast<int64_t>(flags)},
                  {},
                  {}});
    auto& state = fake::State();
    if (state.failOpen != MMSYSERR_NOERROR) {
        MMRESULT code = state.failOpen;
        state.failOpen = MMSYSERR_NOERROR;
        return code;
    }
    if (handle == nullptr) return MMSYSERR_ERROR;
    HMIDIOUT opened = reinterpret_cast<HMIDIOUT>(state.nextHandle++);
    state.open.push_back(opened);
    *handle = opened;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiOutReset(HMIDIOUT handle) {
    fake::Record({"midiOutReset", {Id(handle)}, {}, {}});
    return fake::IsOpen(handle) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

MMRESULT WINAPI midiOutShortMsg(HMIDIOUT handle, DWORD message) {
    fake::Record({"midiOutShortMsg", {Id(handle), static_cast<int64_t>(message)}, {}, {}});
    if (!fake::IsOpen(handle)) return MMSYSERR_INVALHANDLE;
    if (fake::Recording()) fake::State().messages.push_back(message);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiOutClose(HMIDIOUT handle) {
    fake::Record({"midiOutClose", {Id(handle)}, {}, {}});
    auto& open = fake::State().open;
    auto found = std::find(open.begin(), open.end(), handle);
    if (handle == nullptr || found == open.end()) return MMSYSERR_INVALHANDLE;
    open.erase(found);
    return MMSYSERR_NOERROR;
}
