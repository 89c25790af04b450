// A front-to-back reader over a block of memory, and the growable array of the music code.
#pragma once

#include <cstdint>
#include <vector>

#include "app/object.h"

template <typename T>
using TUArray = std::vector<T>;

// Makes the array one longer and stores a copy of the item at the end.
template <typename T>
void Append(TUArray<T>& array, const T& item) {
    array.push_back(item);
}

class TStreamHelper : public TObject {
public:
    const uint8_t* Data;
    uint32_t Position;
    uint32_t Size;
    // Set once a read has asked for bytes past the end of the block.
    bool Exhausted;

    // The block belongs to the caller and must outlive the reader.
    TStreamHelper(const uint8_t* data, uint32_t size);

    // Copies count bytes as they lie. Never reads past the end of the block: missing bytes come
    // as zeros and the reader is marked exhausted.
    void Read(void* buffer, uint32_t count);
    uint8_t ReadByte();
    // Passes over count bytes, with the same bound as Read.
    void Skip(uint32_t count);
};
