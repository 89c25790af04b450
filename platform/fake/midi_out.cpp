// Placeholder until the fake MIDI output lands.
#include "platform/fake/fake.h"

namespace fake {
std::vector<uint32_t> MidiMessages() { return {}; }
void FailMidiOpen(MMRESULT) {}
namespace detail {
void ResetMidi() {}
}  // namespace detail
}  // namespace fake
