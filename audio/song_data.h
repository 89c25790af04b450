// The game's song, a Standard MIDI File embedded at build time from audio/song/plumvane.mid.
#pragma once

#include <cstdint>

extern const uint8_t SongData[];
extern const uint32_t SongSize;
