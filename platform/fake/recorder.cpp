// The call log shared by every fake area, and the one Reset that clears them all.
#include <algorithm>

#include "platform/fake/fake.h"
#include "platform/fake/fake_internal.h"

namespace fake {
namespace {

struct Recorder {
    std::vector<Call> calls;
    bool on = true;
};

Recorder& State() {
    static Recorder recorder;
    return recorder;
}

}  // namespace

void Reset() {
    State() = Recorder{};
    detail::ResetClock();
    detail::ResetErrors();
    detail::ResetContexts();
    detail::ResetWindows();
    detail::Queue().clear();
    detail::ResetGl();
    detail::ResetFonts();
    detail::ResetMidi();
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
