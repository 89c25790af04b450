// The mix tool's single notes: each instrument the game plays, held at the low, middle and high
// key of what it plays (the kit a key for each drum), through our soundfont and through its
// source, with the time each takes to fall 60 dB.
#pragma once

// Prints the table; 1 when a marked instrument's time is off the source's by more than 25%.
// The offline output must be set up (SetOfflineMidiOut) at `rate`.
int PrintNoteTails(const char* ours, const char* source, int rate);
