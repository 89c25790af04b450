// The root of the game's few classes (TGame, TWindow, TStreamHelper): created and freed
// explicitly, and each overrides only its destructor.
#pragma once

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};
