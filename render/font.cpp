// Placeholder until the font atlases land.
#include "render/font.h"
#include "app/game.h"

void TFont::Init(const std::string& faceName, bool) { Name = faceName; FontHeight = 32; }
void TFont::Done() {}
void TFont::DrawText(TVec2, TVec2, const std::string&, TColor32) const {}
int32_t TFont::TextWidth(const std::string&) const { return 0; }
int32_t TFont::TextHeight(const std::string&) const { return 0; }
void CheckGLError() {}
void TGame::DrawText(TVec2, TVec2, const std::string&, TColor32, bool, float) {}
