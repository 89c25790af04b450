// Arbitrary bytes into the MIDI loader, under AddressSanitizer and UBSan, and checks on the
// stream it gives back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "audio/midi_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > UINT32_MAX) return 0;
    // An exact-size heap copy, so that a read one byte past the input is caught.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size]);
    if (size > 0) std::memcpy(copy.get(), data, size);
    TMidiFile midi = LoadMidiFile(copy.get(), static_cast<uint32_t>(size));

    // Every stored event took at least two bytes, and at most one program change stands in
    // front of each.
    if (midi.Events.size() > size) std::abort();
    uint64_t total = 0;
    for (const TMidiStreamEvent& event : midi.Events) {
        uint8_t status = event.Message & 0xFF;
        bool oneDataByte = (status & 0xE0) == 0xC0;
        if (status < 0x80 || status >= 0xF0) std::abort();
        if (event.Reserved != 0 || event.Message >> 24 != 0) std::abort();
        if (oneDataByte && event.Message >> 16 != 0) std::abort();
        total += event.Delta;
    }
    // Sorted ticks: the deltas add up to the last tick, which fits in 32 bits.
    if (total > UINT32_MAX) std::abort();
    return 0;
}
