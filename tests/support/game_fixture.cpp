/*
 * Runs a real game on the fake platform: the fake's sleep hook serves as the frame callback and as
 * the way to end Game->Run, and the recorded MIDI messages are decoded back into notes.
 */
#include "tests/support/game_fixture.h"

#include "platform/fake/fake.h"

void GameFixture::SetUp() {
    fake::Reset();
    CreateGame();
}

void GameFixture::TearDown() {
    fake::OnSleep(nullptr);
    DestroyGame();
}

int GameFixture::RunFrames(int frames, std::function<void(int)> perFrame) {
    int frame = 0;
    fake::OnSleep([&](DWORD) {
        ++frame;
        if (perFrame) perFrame(frame);
        if (frame >= frames) Game->Running = false;
    });
    Game->Run();
    // The hook holds references to this call's locals, so it must not outlive them.
    fake::OnSleep(nullptr);
    return frame;
}

void GameFixture::Press(bool pressed) {
    Game->Window->KeyPressed = pressed;
}

std::ostream& operator<<(std::ostream& out, const TPlayedNote& note) {
    return out << "{program " << int(note.Program) << ", note " << int(note.Note) << ", velocity "
               << int(note.Velocity) << "}";
}

std::vector<TPlayedNote> Channel0Notes() {
    std::vector<TPlayedNote> notes;
    uint8_t program = 0;
    for (uint32_t message : fake::MidiMessages()) {
        const uint8_t status = message & 0xFF;
        const uint8_t data1 = (message >> 8) & 0x7F;
        const uint8_t data2 = (message >> 16) & 0x7F;
        if (status == 0xC0) program = data1;
        // Velocity 0 is MIDI's other form of note-off. 0x403C90 gives note 60, velocity 64.
        if (status == 0x90 && data2 > 0) notes.push_back({program, data1, data2});
    }
    return notes;
}
