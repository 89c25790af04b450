// Placeholder until the music lands.
#include "audio/audio.h"
#include "audio/song_data.h"

TStreamHelper::TStreamHelper(const uint8_t* data, uint32_t size)
    : Data(data), Position(0), Size(size), Exhausted(false) {}
void TStreamHelper::Read(void*, uint32_t) {}
uint8_t TStreamHelper::ReadByte() { return 0; }
TMidiFile LoadMidiFile(const uint8_t*, uint32_t) { return {}; }
TTrack ReadTrack(TStreamHelper&) { return {}; }
uint32_t ReadVarLen(TStreamHelper&) { return 0; }
void SortTrackEvents(TTrack&, int32_t) {}
void TAudio::Open() {}
void TAudio::Close() {}
void TAudio::Load(const TMidiFile& midiFile) { Events = midiFile.Events; Position = 0; Elapsed = 0; }
void TAudio::Advance(int32_t) {}
void TAudio::PlayNote(uint8_t, uint8_t, uint8_t) {}
const uint8_t SongData[] = {0};
const uint32_t SongSize = 0;
