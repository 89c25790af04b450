// winmm MIDI out for the tests: midiOutOpen, midiOutReset, midiOutShortMsg, midiOutClose.
//
// Handles are numbers that are never dereferenced; each open one is kept in a registry, and a
// call on any other handle (never opened, or closed already) returns MMSYSERR_INVALHANDLE and
// does nothing. Every call is logged with its arguments, and the messages midiOutShortMsg
// accepted are kept in order. The device id, callback and flags are logged but not checked.
#include <algorithm>

#include "platform/fake/fake.h"
#include "platform/fake/fake_platform.h"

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

}  // namespace fake

void platform_fake::ResetMidi() {
    fake::State() = fake::MidiOut{};
}

using namespace platform_fake;

MMRESULT WINAPI midiOutOpen(LPHMIDIOUT handle, UINT deviceId, DWORD_PTR callback,
                            DWORD_PTR instance, DWORD flags) {
    Observe([&] {
        return ObservedCall{
            "midiOutOpen",
            {deviceId, static_cast<int64_t>(callback), static_cast<int64_t>(instance), flags},
            {}};
    });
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
    Observe([&] { return ObservedCall{"midiOutReset", {Id(handle)}, {}}; });
    return fake::IsOpen(handle) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

MMRESULT WINAPI midiOutShortMsg(HMIDIOUT handle, DWORD message) {
    Observe([&] {
        return ObservedCall{"midiOutShortMsg", {Id(handle), static_cast<int64_t>(message)}, {}};
    });
    if (!fake::IsOpen(handle)) return MMSYSERR_INVALHANDLE;
    if (fake::Recording()) fake::State().messages.push_back(message);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiOutClose(HMIDIOUT handle) {
    Observe([&] { return ObservedCall{"midiOutClose", {Id(handle)}, {}}; });
    auto& open = fake::State().open;
    auto found = std::find(open.begin(), open.end(), handle);
    if (handle == nullptr || found == open.end()) return MMSYSERR_INVALHANDLE;
    open.erase(found);
    return MMSYSERR_NOERROR;
}
