/*
 * Draws text and filled boxes into a 32-bit bitmap held in a memory DC. Positions arrive in twips
 * and become pixels by rounding up to the next whole pixel. After each drawing call the owning
 * window is invalidated, so its paint handler can copy the image with Show.
 */
#include "platform/win32/picture_box_win32.h"

#include "platform/win32/gdi_objects.h"

#include <algorithm>
#include <cmath>

namespace vantorel::win32 {
namespace {

// The first pixel whose left (top) edge lies at or after `twips`.
int FirstPixel(double twips, std::int32_t perPixel) { return static_cast<int>(std::ceil(twips / perPixel)); }

}  // namespace

COLORREF GdiPictureBox::Resolve(std::uint32_t colour) {
    // With the high bit set, the low byte is a system colour index for GetSysColor, so 0x80000005
    // asks for system colour 5. Otherwise the low 24 bits are the packed colour.
    if ((colour & 0x80000000u) != 0) return ::GetSysColor(static_cast<int>(colour & 0xFF));
    return static_cast<COLORREF>(colour & 0xFFFFFFu);
}

GdiPictureBox::GdiPictureBox(int width, int height, HWND window)
    : width_(width), height_(height), window_(window), dc_(::CreateCompatibleDC(nullptr)) {
    // Twips per pixel come from the screen's DPI, since 1440 twips make an inch. At 96 DPI this
    // gives 15, at 144 DPI it gives 10, and integer division truncates other DPIs.
    twipsX_ = 1440 / ScreenDpi(LOGPIXELSX);
    twipsY_ = 1440 / ScreenDpi(LOGPIXELSY);
    void* bits = nullptr;
    // The height is passed negated, the DIB convention for a top-down bitmap, so pixel row 0 is
    // the top line of the box.
    bitmap_.reset(CreateDib(dc_.get(), width, -height, 32, &bits));
    // Selecting the bitmap gives the memory DC its drawing surface. Without it, the DC would draw
    // onto its default one-pixel monochrome bitmap.
    bitmapSelected_.emplace(dc_.get(), bitmap_.get());
    fontSelected_.emplace(dc_.get(), ::GetStockObject(DEFAULT_GUI_FONT));
    // Paints the whole image white, so the box starts with a background, and invalidates the
    // window.
    SetBackColor(0xFFFFFFu);
}

GdiPictureBox::~GdiPictureBox() = default;

void GdiPictureBox::SetBackColor(std::uint32_t colour) {
    UniqueHbrush brush(::CreateSolidBrush(Resolve(colour)));
    RECT all{0, 0, width_, height_};
    ::FillRect(dc_.get(), &all, brush.get());
    Changed();
}

// Measures in pixels with the font selected into the memory DC, so TextWidth and TextHeight match
// what Print draws.
SIZE GdiPictureBox::Measure(const std::string& text) const {
    SIZE size{};
    ::GetTextExtentPoint32A(dc_.get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

double GdiPictureBox::TextWidth(const std::string& text) { return static_cast<double>(Measure(text).cx) * twipsX_; }

double GdiPictureBox::TextHeight(const std::string& text) { return static_cast<double>(Measure(text).cy) * twipsY_; }

void GdiPictureBox::Print(const std::string& text) {
    ::SetBkMode(dc_.get(), TRANSPARENT);
    ::SetTextColor(dc_.get(), fore_);
    ::TextOutA(dc_.get(), FirstPixel(x_, twipsX_), FirstPixel(y_, twipsY_), text.c_str(),
               static_cast<int>(text.size()));
    // Advancing X by the text's width in twips makes the next Print continue on the same line. Y
    // is left as it was.
    x_ += TextWidth(text);
    Changed();
}

void GdiPictureBox::FillBox(double x1, double y1, double x2, double y2, std::uint32_t colour) {
    // The corners may come in any order, and min and max put them in order. Rounding each edge up
    // makes right and bottom exclusive, as RECT expects. For example, at 15 twips per pixel, x
    // from 0 to 150 gives left 0 and right 10, which covers pixels 0 to 9.
    RECT box{FirstPixel(std::min(x1, x2), twipsX_), FirstPixel(std::min(y1, y2), twipsY_),
             FirstPixel(std::max(x1, x2), twipsX_), FirstPixel(std::max(y1, y2), twipsY_)};
    UniqueHbrush brush(::CreateSolidBrush(Resolve(colour)));
    // XorPen inverts with PATINVERT, so drawing the same box twice in one colour restores the
    // image. The brush stays selected only for the blit.
    if (mode_ == platform::DrawMode::XorPen) {
        SelectGuard selected(dc_.get(), brush.get());
        ::PatBlt(dc_.get(), box.left, box.top, box.right - box.left, box.bottom - box.top, PATINVERT);
    } else {
        ::FillRect(dc_.get(), &box, brush.get());
    }
    Changed();
}

void GdiPictureBox::Show(HDC target, int x, int y) const {
    ::BitBlt(target, x, y, width_, height_, dc_.get(), 0, 0, SRCCOPY);
}

void GdiPictureBox::Changed() const {
    // The whole client area is invalidated without erasing its background.
    if (window_ != nullptr) ::InvalidateRect(window_, nullptr, FALSE);
}

}  // namespace vantorel::win32
