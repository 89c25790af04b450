// gdi32 memory DCs and text output, for every layer (Linux, the page, the tests' fake):
// CreateCompatibleDC, DeleteDC, SetMapMode, CreateDIBSection, SelectObject, DeleteObject,
// SetTextColor, SetBkColor, SetTextAlign, GetTextExtentPoint32A, ExtTextOutA. The layer's
// font.cpp supplies CreateFontA and the characters' advances and coverage (gdi.h).
//
// Implemented: memory DCs for the screen (CreateCompatibleDC(0)) in MM_TEXT; 32-bit BI_RGB DIB
// sections in either row order, zeroed; ExtTextOutA with the cell's top at y, ETO_OPAQUE
// filling the text's box (or the given rectangle) with the background first, the spacing array
// as advances. Every write is clipped to the bitmap.
// Not implemented: alignment other than top-left is kept but not applied; no kerning;
// SelectObject returns 0 where nothing was selected before (no stock objects).
#include "platform/common/gdi.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/common/live_handles.h"
#include "platform/common/observer.h"

SectionMemory::~SectionMemory() {
    if (bytes_ != nullptr) munmap(bytes_, size_);
}

// Every page of a section is written (an atlas is cleared, drawn and converted in place), so
// they are all faulted in with the mapping: one call instead of a fault a page, which costs much
// more where page tables are virtualised. (The page's memory is the heap of its module.)
#ifdef __linux__
constexpr int kSectionMapping = MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE;
#else
constexpr int kSectionMapping = MAP_PRIVATE | MAP_ANONYMOUS;
#endif

bool SectionMemory::Map(size_t bytes) {
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, kSectionMapping, -1, 0);
    if (mapped == MAP_FAILED) return false;
    bytes_ = static_cast<uint8_t*>(mapped);
    size_ = bytes;
    return true;
}

namespace platform_common {
namespace {

struct MemoryDc {
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    COLORREF text = 0;
    COLORREF background = 0xFFFFFF;
    UINT align = TA_LEFT | TA_TOP;
};

// The live DCs and bitmaps; the fonts are the layer's.
struct Gdi {
    std::vector<std::unique_ptr<MemoryDc>> dcs;
    std::vector<std::unique_ptr<HBITMAP__>> bitmaps;
};

Gdi& State() {
    static Gdi gdi;
    return gdi;
}

// Handles of deleted or foreign DCs (a window's DC, say) are never dereferenced.
MemoryDc* LiveDc(HDC dc) {
    return FindLive(State().dcs, dc);
}

// Fills the part of [x0, x1) x [y0, y1) that lies inside the bitmap (rows counted from the top).
void Fill(HBITMAP__& bitmap, int64_t x0, int64_t y0, int64_t x1, int64_t y1, COLORREF color) {
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>(x1, bitmap.width);
    y1 = std::min<int64_t>(y1, bitmap.height);
    if (x0 >= x1) return;
    for (int64_t y = y0; y < y1; ++y) {
        uint8_t* p = Pixel(bitmap, x0, y);
        for (int64_t x = x0; x < x1; ++x, p += 4) {
            p[0] = Channel(color, 16);
            p[1] = Channel(color, 8);
            p[2] = Channel(color, 0);
            p[3] = 0;
        }
    }
}

}  // namespace

HBITMAP LiveBitmap(HGDIOBJ object) {
    return FindLive(State().bitmaps, object);
}

size_t LiveDcsAndBitmaps() {
    return State().dcs.size() + State().bitmaps.size();
}

void ForgetDcsAndBitmaps() {
    State() = Gdi{};
}

}  // namespace platform_common

using namespace platform_common;

HDC WINAPI CreateCompatibleDC(HDC dc) {
    HDC created = nullptr;
    // Only screen-compatible DCs: a memory DC needs no window.
    if (dc == nullptr) {
        auto& dcs = State().dcs;
        dcs.push_back(std::make_unique<MemoryDc>());
        created = reinterpret_cast<HDC>(dcs.back().get());
    }
    Observe([&] { return ObservedCall{"CreateCompatibleDC", {Id(dc), Id(created)}, {}}; });
    return created;
}

BOOL WINAPI DeleteDC(HDC dc) {
    Observe([&] { return ObservedCall{"DeleteDC", {Id(dc)}, {}}; });
    if (LiveDc(dc) == nullptr) return FALSE;
    // The objects selected into it stay alive and become deletable.
    EraseLive(State().dcs, dc);
    return TRUE;
}

int WINAPI SetMapMode(HDC dc, int mode) {
    Observe([&] { return ObservedCall{"SetMapMode", {Id(dc), mode}, {}}; });
    if (LiveDc(dc) == nullptr || mode != MM_TEXT) return 0;
    return MM_TEXT;
}

namespace {

HBITMAP MakeDibSection(const BITMAPINFO* info, void** bits, HANDLE section) {
    if (info == nullptr || section != nullptr) return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    const int64_t width = header.biWidth, height = std::abs(int64_t{header.biHeight});
    // The layer's limit is far beyond any atlas, and keeps the size from overflowing.
    if (header.biBitCount != 32 || header.biCompression != BI_RGB || header.biPlanes != 1 ||
        width <= 0 || height <= 0 || width * height > LargestDibPixels()) {
        return nullptr;
    }
    auto bitmap = std::make_unique<HBITMAP__>();
    bitmap->width = static_cast<int>(width);
    bitmap->height = static_cast<int>(height);
    bitmap->topDown = header.biHeight < 0;
    if (!bitmap->pixels.Map(static_cast<size_t>(width * height * 4))) return nullptr;
    if (bits != nullptr) *bits = bitmap->pixels.data();
    HBITMAP created = bitmap.get();
    State().bitmaps.push_back(std::move(bitmap));
    return created;
}

}  // namespace

HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                                HANDLE section, DWORD offset) {
    if (bits != nullptr) *bits = nullptr;
    HBITMAP created = MakeDibSection(info, bits, section);
    // Observed as: the DC, the header field by field, usage, section, offset, and the bitmap made.
    Observe([&] {
        const BITMAPINFOHEADER h = info != nullptr ? info->bmiHeader : BITMAPINFOHEADER{};
        ObservedCall call{"CreateDIBSection",
                          {Id(dc), h.biSize, h.biWidth, h.biHeight, h.biPlanes, h.biBitCount,
                           h.biCompression, h.biSizeImage, h.biXPelsPerMeter, h.biYPelsPerMeter,
                           h.biClrUsed, h.biClrImportant, usage, Id(section), offset},
                          {}};
        if (created != nullptr) call.ints.push_back(Id(created));
        return call;
    });
    return created;
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    Observe([&] { return ObservedCall{"SelectObject", {Id(dc), Id(object)}, {}}; });
    MemoryDc* live = LiveDc(dc);
    if (live == nullptr) return nullptr;
    if (HFONT font = LiveFont(object)) return std::exchange(live->font, font);
    if (HBITMAP bitmap = LiveBitmap(object)) return std::exchange(live->bitmap, bitmap);
    return nullptr;
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
    Observe([&] { return ObservedCall{"DeleteObject", {Id(object)}, {}}; });
    Gdi& gdi = State();
    // As in GDI, an object still selected into a DC cannot go.
    for (const auto& dc : gdi.dcs) {
        if (dc->font == object || dc->bitmap == object) return FALSE;
    }
    if (HFONT font = LiveFont(object)) {
        DeleteFont(font);
        return TRUE;
    }
    if (LiveBitmap(object) != nullptr) {
        EraseLive(gdi.bitmaps, object);
        return TRUE;
    }
    return FALSE;
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) {
    Observe([&] { return ObservedCall{"SetTextColor", {Id(dc), color}, {}}; });
    MemoryDc* live = LiveDc(dc);
    return live != nullptr ? std::exchange(live->text, color & 0xFFFFFF) : 0xFFFFFFFF;
}

COLORREF WINAPI SetBkColor(HDC dc, COLORREF color) {
    Observe([&] { return ObservedCall{"SetBkColor", {Id(dc), color}, {}}; });
    MemoryDc* live = LiveDc(dc);
    return live != nullptr ? std::exchange(live->background, color & 0xFFFFFF) : 0xFFFFFFFF;
}

UINT WINAPI SetTextAlign(HDC dc, UINT align) {
    Observe([&] { return ObservedCall{"SetTextAlign", {Id(dc), align}, {}}; });
    MemoryDc* live = LiveDc(dc);
    return live != nullptr ? std::exchange(live->align, align) : 0xFFFFFFFF;
}

namespace {

bool MeasureText(HDC dc, LPCSTR text, int length, SIZE* size) {
    MemoryDc* live = LiveDc(dc);
    if (live == nullptr || live->font == nullptr || size == nullptr || length < 0 ||
        (text == nullptr && length > 0)) {
        return false;
    }
    int64_t width = 0;
    for (int i = 0; i < length; ++i) width += Advance(live->font, static_cast<uint8_t>(text[i]));
    size->cx = static_cast<LONG>(std::min<int64_t>(width, INT32_MAX));
    size->cy = CellHeight(live->font);
    return true;
}

}  // namespace

BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size) {
    const bool measured = MeasureText(dc, text, length, size);
    // Observed as: the DC, the length and, when measured, the width and height.
    Observe([&] {
        ObservedCall call{"GetTextExtentPoint32A",
                          {Id(dc), length},
                          text != nullptr && length > 0 ? std::string(text, length) : ""};
        if (measured) call.ints.insert(call.ints.end(), {size->cx, size->cy});
        return call;
    });
    return measured;
}

BOOL WINAPI ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text,
                        UINT length, const int* dx) {
    Observe([&] {
        return ObservedCall{"ExtTextOutA",
                            {Id(dc), x, y, options, Id(rect), length, Id(dx)},
                            text != nullptr ? std::string(text, length) : ""};
    });
    MemoryDc* live = LiveDc(dc);
    if (live == nullptr || live->font == nullptr || (text == nullptr && length > 0)) return FALSE;
    HFONT font = live->font;
    // Nothing to draw into (no bitmap selected): nothing is drawn, as on a 1 x 1 stock bitmap.
    if (live->bitmap == nullptr) return TRUE;
    HBITMAP__& bitmap = *live->bitmap;

    std::vector<int64_t> advances(length);
    int64_t total = 0;
    for (UINT i = 0; i < length; ++i) {
        advances[i] = dx != nullptr ? dx[i] : Advance(font, static_cast<uint8_t>(text[i]));
        total += advances[i];
    }
    if (options & ETO_OPAQUE) {
        if (rect != nullptr) {
            Fill(bitmap, rect->left, rect->top, rect->right, rect->bottom, live->background);
        } else {
            Fill(bitmap, x, y, int64_t{x} + total, int64_t{y} + CellHeight(font), live->background);
        }
    }
    int64_t pen = x;
    for (UINT i = 0; i < length; ++i) {
        DrawCharacter(bitmap, font, static_cast<uint8_t>(text[i]), pen, y, live->text);
        pen += advances[i];
    }
    return TRUE;
}
