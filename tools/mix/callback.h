// The mix tool's two measurements of the room and the audio callback.
#pragma once

// The room alone, for the page's test: IN (interleaved stereo 32-bit floats at `rate`) through a
// new Room into OUT. 1, with a line on stderr, when either cannot be read or written.
int RoomOnly(const char* inPath, const char* outPath, int rate);

// The audio callback's three steps (the synthesiser, the room, the limiter) timed apart on every
// 256-frame block of a loop of the song at 200 ticks/s with a flap every half second, through an
// offline output at `rate` (SetOfflineMidiOut must be set): prints the costs a block.
int TimeCallback(int rate);
