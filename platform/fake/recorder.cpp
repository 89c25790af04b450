// The call log: every Win32 call reaches it through platform/common's observer (the fake's own
// calls through the same one), every GL call from gl.cpp; and the one Reset that starts every
// area afresh, platform/common's shared state included.
#include <algorithm>
#include <cstring>

#include "platform/common/gdi.h"
#include "platform/fake/fake.h"
#include "platform/fake/fake_platform.h"

namespace fake {
namespace {

struct Recorder {
    std::vector<Call> calls;
    bool on = true;
    // Set while the fake makes a call of its own from within the observer: that one is not
    // logged.
    bool quiet = false;
};

Recorder& State() {
    static Recorder recorder;
    return recorder;
}

void Observed(platform_common::ObservedCall call) {
    Recorder& recorder = State();
    if (recorder.quiet) return;
    if (std::strcmp(call.name, "RegisterClassExA") == 0) {
        recorder.quiet = true;
        platform_fake::BeforeRegistration(call.text);
        recorder.quiet = false;
    } else if (std::strcmp(call.name, "DeleteObject") == 0 && !call.ints.empty()) {
        platform_fake::BeforeDeletion(reinterpret_cast<HGDIOBJ>(call.ints[0]));
    }
    Record({call.name, std::move(call.ints), {}, std::move(call.text)});
}

// Before main: from the first call on, everything is logged.
[[maybe_unused]] const bool observing = [] {
    platform_common::callObserver = Observed;
    return true;
}();

}  // namespace

void Reset() {
    State() = Recorder{};
    platform_fake::ResetClock();
    platform_fake::ResetContexts();
    platform_fake::ResetWindows();
    platform_fake::ResetGl();
    platform_fake::ResetFonts();
    platform_fake::ResetMidi();
    platform_common::MessageQueue().clear();
    platform_common::ForgetClasses();
    platform_common::ForgetDcsAndBitmaps();
    platform_common::ForgetErrors();
}

void SetRecording(bool on) {
    State().on = on;
}

bool Recording() {
    return State().on;
}

const std::vector<Call>& Calls() {
    return State().calls;
}

std::vector<Call> CallsNamed(const std::string& name) {
    std::vector<Call> found;
    for (const Call& call : State().calls) {
        if (call.Name == name) found.push_back(call);
    }
    return found;
}

std::vector<std::string> CallNames() {
    std::vector<std::string> names;
    for (const Call& call : State().calls) names.push_back(call.Name);
    return names;
}

size_t CountCalls(const std::string& name) {
    const auto& calls = State().calls;
    return std::count_if(calls.begin(), calls.end(),
                         [&](const Call& call) { return call.Name == name; });
}

void ClearCalls() {
    State().calls.clear();
}

void Record(Call call) {
    if (State().on) State().calls.push_back(std::move(call));
}

}  // namespace fake
