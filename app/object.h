// The root of the game's classes (TGame, TWindow, TStreamHelper): none of them can be copied, and
// each is freed through its virtual destructor.
#pragma once

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};
