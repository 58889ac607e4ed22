/*
 * Wraps a GDI bitmap or icon handle, which it owns, as a platform picture. It records the
 * picture's pixel size and that size in HIMETRIC units at the screen's horizontal DPI. Pictures
 * come from a bitmap handle, an icon handle, or a file loaded by LoadImageA, where the extension
 * chooses icon or bitmap. Render draws the picture onto a new 24-bit DIB section of the requested
 * size and copies the bits out, DibStride(w) bytes per row, into the caller's vector.
 */
#include "platform/win32/gdi_picture.h"

#include <cmath>
#include <utility>

namespace vantorel::win32 {

namespace {
std::int32_t ToHimetric(std::int32_t pixels) {
    // There are 2540 HIMETRIC units per inch: at 96 DPI, 100 pixels gives 100 × 2540 / 96 =
    // 2645.8, which rounds to 2646. Heights use the horizontal DPI too.
    return static_cast<std::int32_t>(std::lround(pixels * 2540.0 / ScreenDpi(LOGPIXELSX)));
}
}  // namespace

GdiPicture::GdiPicture(platform::PictureKind kind, std::int32_t pixelW, std::int32_t pixelH)
    : kind_(kind), pixelW_(pixelW), pixelH_(pixelH), himetricW_(ToHimetric(pixelW)), himetricH_(ToHimetric(pixelH)) {}

std::shared_ptr<GdiPicture> GdiPicture::FromBitmap(HBITMAP bitmap) {
    // Ownership is taken at once, so the handle is deleted on every failed return below.
    UniqueHbitmap owned(bitmap);
    if (!owned) return nullptr;
    BITMAP info{};
    if (!::GetObjectA(owned.get(), sizeof info, &info)) return nullptr;
    auto picture = std::make_shared<GdiPicture>(platform::PictureKind::kBitmap, info.bmWidth, info.bmHeight);
    picture->bitmap_ = std::move(owned);
    return picture;
}

std::shared_ptr<GdiPicture> GdiPicture::FromIcon(HICON icon) {
    if (!icon) return nullptr;
    ICONINFO info{};
    // The system's icon size stands in when the icon's own size cannot be read.
    std::int32_t w = ::GetSystemMetrics(SM_CXICON);
    std::int32_t h = ::GetSystemMetrics(SM_CYICON);
    if (::GetIconInfo(icon, &info)) {
        // GetIconInfo hands over copies of the icon's two bitmaps.
        UniqueHbitmap maskBitmap(info.hbmMask), colourBitmap(info.hbmColor);
        BITMAP mask{};
        if (::GetObjectA(maskBitmap.get(), sizeof mask, &mask)) {
            w = mask.bmWidth;
            // A monochrome icon has no colour bitmap and stacks two masks in one bitmap of double
            // height, so a 32×64 mask means a 32×32 icon.
            h = colourBitmap ? mask.bmHeight : mask.bmHeight / 2;
        }
    }
    auto picture = std::make_shared<GdiPicture>(platform::PictureKind::kIcon, w, h);
    // The icon is owned from here on, even when its size came from the system metrics.
    picture->icon_.reset(icon);
    return picture;
}

std::shared_ptr<GdiPicture> GdiPicture::FromFile(const std::string& path) {
    // The test is case-sensitive, so a file named "PIC.ICO" is loaded as a bitmap.
    const bool isIcon = path.size() > 4 && (path.compare(path.size() - 4, 4, ".ico") == 0);
    HANDLE handle = ::LoadImageA(nullptr, path.c_str(), isIcon ? IMAGE_ICON : IMAGE_BITMAP, 0, 0,
                                 LR_LOADFROMFILE | (isIcon ? LR_DEFAULTSIZE : LR_CREATEDIBSECTION));
    if (!handle) return nullptr;
    return isIcon ? FromIcon(static_cast<HICON>(handle)) : FromBitmap(static_cast<HBITMAP>(handle));
}

bool GdiPicture::Render(std::int32_t w, std::int32_t h, platform::Rgb fill, std::vector<std::uint8_t>& pixels) const {
    if (w <= 0 || h <= 0) return false;
    UniqueHdc dc(::CreateCompatibleDC(nullptr));
    if (!dc) return false;
    void* bits = nullptr;
    UniqueHbitmap surface(CreateDib(dc.get(), w, h, 24, &bits));
    if (!surface) return false;
    {
        SelectGuard select(dc.get(), surface.get());
        // BitBlt copies at 1:1 with no scaling: a smaller bitmap covers only the top-left of the
        // surface, and a larger one is cropped.
        if (kind_ == platform::PictureKind::kBitmap && bitmap_) {
            UniqueHdc source(::CreateCompatibleDC(nullptr));
            if (!source) return false;
            SelectGuard selectSource(source.get(), bitmap_.get());
            ::BitBlt(dc.get(), 0, 0, w, h, source.get(), 0, 0, SRCCOPY);
        } else {
            // Icons (and anything else) go on a surface filled with the mask colour, so that their
            // transparent parts take the key colour.
            UniqueHbrush brush(::CreateSolidBrush(static_cast<COLORREF>(fill & 0xFFFFFF)));
            RECT r{0, 0, w, h};
            if (brush) ::FillRect(dc.get(), &r, brush.get());
            // The icon is drawn at its own pixel size, not stretched to w×h.
            if (icon_) ::DrawIconEx(dc.get(), 0, 0, icon_.get(), pixelW_, pixelH_, 0, nullptr, DI_NORMAL);
        }
        ::GdiFlush();
    }
    // GdiFlush has completed the drawing before this read, so the DIB memory holds the finished
    // picture.
    const std::size_t size = static_cast<std::size_t>(platform::DibStride(w)) * h;
    const auto* begin = static_cast<const std::uint8_t*>(bits);
    pixels.assign(begin, begin + size);
    return true;
}

}  // namespace vantorel::win32
