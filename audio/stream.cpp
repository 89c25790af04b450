/*
 * Hands out a memory block front to back through Read, on which ReadByte rests, and Skip. Both
 * stop at the end and set Exhausted, which nothing here clears, so one check can follow several
 * reads.
 */
#include "audio/stream.h"

#include <cstring>

TStreamHelper::TStreamHelper(const uint8_t* data, uint32_t size)
    : Data(data), Position(0), Size(size), Exhausted(false) {}

void TStreamHelper::Read(void* buffer, uint32_t count) {
    uint32_t available = Position < Size ? Size - Position : 0;
    uint32_t copied = count < available ? count : available;
    if (copied > 0) std::memcpy(buffer, Data + Position, copied);
    if (copied < count) {
        // With 3 bytes left of 8 asked for, the last 5 become zeros.
        std::memset(static_cast<uint8_t*>(buffer) + copied, 0, count - copied);
        Exhausted = true;
    }
    // A short read stops at the end, so Position never passes Size.
    Position += copied;
}

uint8_t TStreamHelper::ReadByte() {
    uint8_t value;
    Read(&value, 1);
    return value;
}

void TStreamHelper::Skip(uint32_t count) {
    uint32_t available = Position < Size ? Size - Position : 0;
    if (count > available) {
        Position += available;
        Exhausted = true;
    } else {
        Position += count;
    }
}
