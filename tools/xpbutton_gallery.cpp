// xpbutton-gallery.exe: the push button's visual test bench. The top row holds live controls
// (the ON/OFF switch as the main window uses it, and one button of several looks) to hover,
// press and tab through; below, every look (rows, with and without a picture and special effect)
// in every state (up, hover, pressed, disabled, focused) for the system colour scheme and a
// custom one, each drawn by a real control on its own GDI back buffer.
//
//   xpbutton-gallery.exe                 shows the gallery
//   xpbutton-gallery.exe --bench         prints GDI paint times of every look and exits
//   xpbutton-gallery.exe --save FILE [--hold MS]
//                                        also writes the gallery as a 24-bit .bmp, then stays up
//                                        MS milliseconds (for a screenshot) and exits
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "controls/xpbutton/kirel_xp_button.h"
#include "platform/win32/gdi_canvas.h"
#include "platform/win32/gdi_objects.h"
#include "platform/win32/gdi_picture.h"
#include "controls/xpbutton/xpbutton_window_win32.h"

namespace {

using vantorel::platform::Box;
using vantorel::platform::Rgb;
using vantorel::win32::GdiCanvas;
using vantorel::win32::GdiPicture;
using vantorel::win32::SelectGuard;
using vantorel::win32::UniqueHbitmap;
using vantorel::win32::UniqueHbrush;
using vantorel::win32::UniqueHdc;
using vantorel::win32::UniqueHrgn;
using vantorel::win32::WindowDc;
using vantorel::win32::XPButtonWindow;
using vantorel::xpbutton::KirelXPButton;

// Cells are 86 × 24, placed every 92 × 28 pixels, which leaves a 6-pixel gap between columns and a
// 4-pixel gap between rows.
constexpr int kCellW = 86;
constexpr int kCellH = 24;
constexpr int kColumnStep = 92;
constexpr int kRowStep = 28;
// The left margin holds the row labels drawn at x = 4. The top margin holds the live controls (y 8
// to 48) and the two header lines at kGridTop − 36 and kGridTop − 18.
constexpr int kGridLeft = 56;
constexpr int kGridTop = 100;
// The state index chosen in MakeCells: 0 up, 1 hover, 2 pressed, 3 disabled, 4 focus.
constexpr int kStates = 5;
constexpr const char* kStateNames[kStates] = {"up", "hover", "pressed", "disabled", "focus"};
constexpr Rgb kOnColour = 0x00A000;   // green "ON"
// Rgb shares GetSysColor's byte layout with red in the low byte, so 0x000080 holds only red.
constexpr Rgb kOffColour = 0x000080;  // dark red "OFF"

// A host that stands for a window with the pointer over it or not, for cells drawn off-screen.
class CellHost final : public vantorel::platform::ButtonHost {
public:
    // There is no real window behind a cell, so every window operation is a no-op and only size,
    // pointer, shape and colours carry state.
    std::intptr_t Handle() const override { return 0; }
    Box ClientRect() const override { return {0, 0, width, height}; }
    void SetEnabled(bool) override {}
    void SetFont(const vantorel::platform::FontDesc&) override {}
    void SetMousePointer(std::int32_t) override {}
    bool SetMouseIcon(const vantorel::platform::PicturePtr&) override { return true; }
    // The shape is kept so that PaintAll can clip the cell to it, as a window region would.
    void SetShape(const vantorel::platform::WindowShape& s) override { shape = s; }
    void ReleaseShape() override {}
    // MakeCells sets pointerOver to true before the hover move, so the control believes the
    // pointer is over it.
    bool PointerOverSelf() const override { return pointerOver; }
    void StartOverTimer(std::int32_t) override {}
    void StopOverTimer() override {}
    void SendKeys(const std::string&) override {}
    void CaptureMouse() override {}
    void Present() override {}
    void SetAccessKey(char) override {}
    std::int32_t ScreenDpi() const override { return 96; }
    bool DesignMode() const override { return false; }
    bool IsDefault() const override { return false; }
    std::string ContainerName() const override { return "Cell"; }
    void PropertyChanged(const std::string&) override {}
    Rgb ParentBackColour() const override { return ::GetSysColor(COLOR_BTNFACE); }
    Rgb ParentTextColour() const override { return ::GetSysColor(COLOR_BTNTEXT); }
    // Fills a bottom-up-agnostic 24-bit buffer whose rows are padded to DibStride(w). Squares are
    // 4 pixels wide: at row 0, columns 0–3 give (0 + 0) % 2 = 0, so 0xA0, and columns 4–7 give 1,
    // so 0xE0. All three bytes are equal, so channel order does not matter.
    bool CaptureParentPixels(std::int32_t w, std::int32_t h, std::vector<std::uint8_t>& pixels) override {
        // The gallery's background under a cell: a checker, so the transparent look shows.
        const std::int32_t stride = vantorel::platform::DibStride(w);
        pixels.assign(static_cast<std::size_t>(stride) * h, 0);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                const std::uint8_t v = ((row / 4 + col / 4) % 2) ? 0xE0 : 0xA0;
                std::uint8_t* p = pixels.data() + static_cast<std::size_t>(row) * stride + col * 3;
                p[0] = p[1] = p[2] = v;
            }
        // The capture always succeeds.
        return true;
    }
    Rgb SystemColour(int index) const override { return ::GetSysColor(index); }

    bool pointerOver = false;
    int width = kCellW;
    int height = kCellH;
    vantorel::platform::WindowShape shape;
};

// Times painting on the GDI back buffer: one full (forced) paint of a 160 × 270 button of each
// look, and an unforced repaint with nothing changed.
void RunPaintBenchmark() {
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    auto now = [] {
        LARGE_INTEGER t;
        ::QueryPerformanceCounter(&t);
        return t.QuadPart;
    };
    // Type 15 is not a look. It reruns ButtonType 3 a million times with an unforced Paint,
    // measuring the cost of the no-change check. Types 1 to 14 are painted forced 200 times each.
    for (int type = 1; type <= 15; ++type) {
        CellHost host;
        host.width = 160;
        host.height = 270;
        GdiCanvas canvas;
        KirelXPButton button(host, canvas);
        button.InitNewControl();
        button.OnResize();
        button.OnShow();
        button.SetButtonType(type == 15 ? 3 : type);
        const int rounds = type == 15 ? 1000000 : 200;
        const auto start = now();
        for (int i = 0; i < rounds; ++i) button.Paint(0, type != 15);
        // Converts counter ticks to microseconds per round. For example, 2,000,000 ticks at 10 MHz
        // over 200 rounds gives 2e6 × 1e6 / 1e7 / 200 = 1000 µs.
        const double us = static_cast<double>(now() - start) * 1e6 / static_cast<double>(frequency.QuadPart) / rounds;
        if (type == 15) {
            std::printf("unforced repaint, nothing changed: %.4f us\n", us);
        } else {
            std::printf("ButtonType %2d full paint 160 x 270: %8.1f us\n", type, us);
        }
    }
    std::fflush(stdout);
}

// The button is constructed from references to host and canvas. Because it is declared after them,
// it is destroyed before them.
struct Cell {
    int x = 0;
    int y = 0;
    CellHost host;
    GdiCanvas canvas;
    std::unique_ptr<KirelXPButton> button;
};

// A 16 × 16 bitmap on the mask colour: a dark padlock-like shape with a coloured body.
std::shared_ptr<GdiPicture> MakePadlock() {
    WindowDc screen(nullptr);
    UniqueHbitmap bitmap(::CreateCompatibleBitmap(screen.get(), 16, 16));
    {
        UniqueHdc dc(::CreateCompatibleDC(screen.get()));
        SelectGuard selected(dc.get(), bitmap.get());
        RECT all{0, 0, 16, 16};
        // The background is 0xC0C0C0, the mask colour, with the lock drawn on top of it.
        UniqueHbrush mask(::CreateSolidBrush(0xC0C0C0));
        ::FillRect(dc.get(), &all, mask.get());
        UniqueHbrush dark(::CreateSolidBrush(0x202020));
        RECT shackle{4, 1, 12, 9};
        ::FrameRect(dc.get(), &shackle, dark.get());
        RECT body{2, 7, 14, 15};
        ::FillRect(dc.get(), &body, dark.get());
        UniqueHbrush gold(::CreateSolidBrush(0x30B0E0));
        RECT face{3, 8, 13, 14};
        ::FillRect(dc.get(), &face, gold.get());
        ::SetPixelV(dc.get(), 7, 10, 0);
        ::SetPixelV(dc.get(), 8, 10, 0);
        ::SetPixelV(dc.get(), 7, 11, 0);
        ::SetPixelV(dc.get(), 8, 11, 0);
    }
    // release() stops UniqueHbitmap from deleting the handle, and the raw handle goes to
    // FromBitmap.
    return GdiPicture::FromBitmap(bitmap.release());
}

class Gallery {
public:
    bool Create(HINSTANCE instance) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = instance;
        wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
        // The value COLOR_BTNFACE + 1 is the Win32 convention for using a system colour as the
        // class background brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = "XPButtonGallery";
        if (!::RegisterClassA(&wc)) return false;
        // Sizes the client area for the grid: 56 + 2 × 5 × 92 + 8 = 984 wide, and 100 + 28 × 28 +
        // 8 = 892 tall, since each of the 14 looks takes two rows (without and with a picture).
        // AdjustWindowRect then grows it to the outer window size.
        RECT r{0, 0, kGridLeft + 2 * kStates * kColumnStep + 8, kGridTop + 28 * kRowStep + 8};
        ::AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
        // Passing this as the creation parameter lets WindowProc find the Gallery. WS_CLIPCHILDREN
        // keeps the gallery's painting off the live child windows, which paint themselves.
        hwnd_ = ::CreateWindowA("XPButtonGallery", "KirelXPButton gallery", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                                r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance, this);
        if (!hwnd_) return false;
        // The padlock must exist before MakeCells hands it to the picture rows, and the live
        // controls need hwnd_ as their parent.
        padlock_ = MakePadlock();
        MakeLiveControls();
        MakeCells();
        return true;
    }

    void Show() {
        ::ShowWindow(hwnd_, SW_SHOW);
        // The live controls are child windows shown after the parent.
        for (auto& live : live_) live->Show();
        ::UpdateWindow(hwnd_);
    }

    HWND hwnd() const { return hwnd_; }

    // Draws the whole gallery (background, labels, cells and the live controls' buffers) into dc.
    void PaintAll(HDC dc) const {
        RECT client;
        ::GetClientRect(hwnd_, &client);
        UniqueHbrush face(::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE)));
        ::FillRect(dc, &client, face.get());
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
        // Scheme 0 fills the left five columns and scheme 1 the right five, each with its group
        // title and state names above.
        for (int scheme = 0; scheme < 2; ++scheme) {
            const std::string group = scheme ? "ColorScheme 2 (custom, as the ON switch)" : "ColorScheme 1 (system)";
            ::TextOutA(dc, kGridLeft + scheme * kStates * kColumnStep, kGridTop - 36, group.c_str(),
                       static_cast<int>(group.size()));
            for (int s = 0; s < kStates; ++s) {
                // For example, scheme 1 with state 2 gives x = 56 + (5 + 2) × 92 = 700.
                const int x = kGridLeft + (scheme * kStates + s) * kColumnStep;
                ::TextOutA(dc, x, kGridTop - 18, kStateNames[s], static_cast<int>(std::string(kStateNames[s]).size()));
            }
        }
        for (int type = 1; type <= 14; ++type) {
            for (int pic = 0; pic < 2; ++pic) {
                // Row index is (type − 1) × 2 + pic. For example, type 3 with a picture is row 5,
                // whose label sits at y = 100 + 5 × 28 + 4 = 244.
                const std::string label = std::to_string(type) + (pic ? " pic" : "");
                ::TextOutA(dc, 4, kGridTop + ((type - 1) * 2 + pic) * kRowStep + 4, label.c_str(),
                           static_cast<int>(label.size()));
            }
        }
        // Each cell's back buffer was drawn once in MakeCells. Here it is only copied, clipped to
        // the shape the control last set.
        for (const auto& cell : cells_) {
            // Honour each cell's window shape, as the window region would.
            UniqueHrgn clip = MakeRegion(cell->host.shape, cell->x, cell->y);
            ::SelectClipRgn(dc, clip.get());
            ::BitBlt(dc, cell->x, cell->y, kCellW, kCellH, cell->canvas.dc(), 0, 0, SRCCOPY);
            ::SelectClipRgn(dc, nullptr);
        }
    }

    // The live controls are separate windows, so PaintAll's output lacks them. This maps each
    // one's screen rectangle into the gallery's client coordinates and copies its back buffer
    // there; Save needs this step.
    void PaintLiveInto(HDC dc) {
        for (auto& live : live_) {
            RECT r;
            ::GetWindowRect(live->hwnd(), &r);
            POINT at{r.left, r.top};
            ::ScreenToClient(hwnd_, &at);
            ::BitBlt(dc, at.x, at.y, r.right - r.left, r.bottom - r.top, live->canvas().dc(), 0, 0, SRCCOPY);
        }
    }

    bool Save(const std::string& path) {
        RECT client;
        ::GetClientRect(hwnd_, &client);
        const int w = client.right;
        const int h = client.bottom;
        WindowDc screen(hwnd_);
        UniqueHdc dc(::CreateCompatibleDC(screen.get()));
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        // A positive height makes the DIB bottom-up, which is the row order a .bmp file stores.
        // That lets the bits be written unchanged.
        info.bmiHeader.biHeight = h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        UniqueHbitmap bitmap(::CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        bool saved = false;
        if (bitmap) {
            SelectGuard selected(dc.get(), bitmap.get());
            PaintAll(dc.get());
            PaintLiveInto(dc.get());
            ::GdiFlush();
            const DWORD size = static_cast<DWORD>(vantorel::platform::DibStride(w)) * h;
            BITMAPFILEHEADER file{};
            // The bytes 'B' and 'M' read as a little-endian WORD. The pixels start after the
            // 14-byte file header and the 40-byte info header (offset 54), because 24-bit images
            // have no colour table.
            file.bfType = 0x4D42;
            file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
            file.bfSize = file.bfOffBits + size;
            if (FILE* out = std::fopen(path.c_str(), "wb")) {
                saved = std::fwrite(&file, sizeof file, 1, out) == 1 &&
                        std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
                        std::fwrite(bits, 1, size, out) == size;
                // A failing fclose also makes the save fail. If the DIB could not be created or
                // the file could not be opened, saved stays false.
                saved = (std::fclose(out) == 0) && saved;
            }
        }
        return saved;
    }

private:
    static UniqueHrgn MakeRegion(const vantorel::platform::WindowShape& shape, int x, int y) {
        // The region is built in gallery client coordinates, offset by the cell's position. Each
        // removed pixel is then cut out of it one at a time with RGN_DIFF.
        UniqueHrgn region(shape.ellipse ? ::CreateEllipticRgn(x, y, x + shape.width + 1, y + shape.height + 1)
                                        : ::CreateRectRgn(x, y, x + shape.width, y + shape.height));
        for (const auto& [px, py] : shape.removed) {
            UniqueHrgn pixel(::CreateRectRgn(x + px, y + py, x + px + 1, y + py + 1));
            ::CombineRgn(region.get(), region.get(), pixel.get(), RGN_DIFF);
        }
        return region;
    }

    void MakeLiveControls() {
        // The ON/OFF switch as the main window hosts it.
        auto onOff = std::make_unique<XPButtonWindow>();
        // The switch uses parent hwnd_, id 100, position (8, 8) and size 160 × 40, with the
        // setters below batched by DisableRefresh until the Refresh call at the end.
        if (onOff->Create(hwnd_, 100, 8, 8, 160, 40, "BtnOnOff")) {
            KirelXPButton& b = onOff->button();
            b.DisableRefresh();
            b.SetColorScheme(2);
            b.SetCheckBoxBehaviour(true);
            b.SetValue(true);
            b.SetButtonType(3);
            b.SetFontBold(true);
            b.SetFontSize(12);
            b.SetBackColor(kOnColour);
            b.SetBackOver(0x00C000);
            b.SetForeColor(0xFFFFFF);
            b.SetForeOver(0xFFFFFF);
            b.SetCaption("ON");
            KirelXPButton* button = &b;
            // The lambda holds a raw pointer to the button owned by the window in live_. It
            // rebatches the recolour and recaption, then refreshes once, so the switch shows green
            // "ON" or red "OFF" according to Value().
            onOff->events().Click = [button] {
                const bool on = button->Value();
                button->DisableRefresh();
                button->SetBackColor(on ? kOnColour : kOffColour);
                button->SetBackOver(on ? 0x00C000 : 0x0000B0);
                button->SetCaption(on ? "ON" : "OFF");
                button->Refresh();
            };
            b.Refresh();
            live_.push_back(std::move(onOff));
        }
        // Each look gets id 100 + type, starting at x = 180 and stepping by 108. The last one,
        // type 14, sits at 828 to 928, inside the 984-wide client area.
        const int types[] = {1, 2, 5, 9, 12, 13, 14};
        int x = 180;
        for (int type : types) {
            auto live = std::make_unique<XPButtonWindow>();
            const std::string name = "&Look " + std::to_string(type);
            if (live->Create(hwnd_, 100 + type, x, 14, 100, 28, name)) {
                live->button().SetButtonType(type);
                live->button().SetCaption(name);
                live_.push_back(std::move(live));
            }
            x += 108;
        }
    }

    // Builds 14 × 2 × 2 × 5 = 280 cells in the same order the grid is laid out.
    void MakeCells() {
        for (int type = 1; type <= 14; ++type) {
            for (int pic = 0; pic < 2; ++pic) {
                for (int scheme = 0; scheme < 2; ++scheme) {
                    for (int s = 0; s < kStates; ++s) {
                        auto cell = std::make_unique<Cell>();
                        cell->x = kGridLeft + (scheme * kStates + s) * kColumnStep;
                        cell->y = kGridTop + ((type - 1) * 2 + pic) * kRowStep;
                        cell->button = std::make_unique<KirelXPButton>(cell->host, cell->canvas);
                        KirelXPButton& b = *cell->button;
                        b.InitNewControl();
                        b.OnResize();
                        // Setters are batched while refresh is disabled. ButtonType is set last,
                        // after the scheme, caption and picture, and OnShow then makes the first
                        // paint.
                        b.DisableRefresh();
                        if (scheme == 1) {
                            b.SetColorScheme(2);
                            b.SetBackColor(kOnColour);
                            b.SetBackOver(0x00C000);
                            b.SetForeColor(0xFFFFFF);
                            b.SetForeOver(0xE0FFE0);
                        }
                        b.SetCaption(pic ? "Pic" : "Look " + std::to_string(type));
                        if (pic) {
                            b.SetPictureNormal(padlock_);
                            b.SetSpecialEffect(1);
                        }
                        b.SetButtonType(type);
                        b.OnShow();
                        // Each state is reached through the same calls a real window would make: a
                        // move with the pointer over, a left-button press, disabling, or gaining
                        // focus.
                        switch (s) {
                            case 1:
                                cell->host.pointerOver = true;
                                b.OnMouseMove(0, 0, 1, 1);
                                break;
                            case 2: b.OnMouseDown(1, 0, 1, 1); break;
                            case 3: b.SetEnabled(false); break;
                            case 4: b.OnGotFocus(); break;
                            default: break;
                        }
                        cells_.push_back(std::move(cell));
                    }
                }
            }
        }
    }

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        // WM_NCCREATE arrives before CreateWindowA returns. Any message before it finds no pointer
        // stored, which is why self is checked.
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
            ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<Gallery*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        switch (message) {
            case WM_PAINT: {
                PAINTSTRUCT ps;
                HDC dc = ::BeginPaint(hwnd, &ps);
                if (self && dc) self->PaintAll(dc);
                ::EndPaint(hwnd, &ps);
                return 0;
            }
            // PaintAll fills the whole client area, so skipping the erase avoids a flash of
            // background.
            case WM_ERASEBKGND: return 1;
            case WM_DESTROY: ::PostQuitMessage(0); return 0;
            default: break;
        }
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    }

    HWND hwnd_ = nullptr;
    std::shared_ptr<GdiPicture> padlock_;
    std::vector<std::unique_ptr<XPButtonWindow>> live_;
    std::vector<std::unique_ptr<Cell>> cells_;
};

}  // namespace

int main(int argc, char** argv) {
    // --bench wins wherever it appears and never opens a window.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--bench") {
            RunPaintBenchmark();
            return 0;
        }
    }
    std::string savePath;
    DWORD holdMs = 0;
    // Stopping at argc − 1 means a trailing --save or --hold without a value is ignored. strtoul
    // gives 0 for a non-number.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--save") savePath = argv[i + 1];
        if (std::string(argv[i]) == "--hold") holdMs = static_cast<DWORD>(std::strtoul(argv[i + 1], nullptr, 10));
    }
    Gallery gallery;
    if (!gallery.Create(::GetModuleHandleA(nullptr))) {
        std::fprintf(stderr, "xpbutton-gallery: CreateWindow failed (%lu)\n", ::GetLastError());
        return 1;
    }
    gallery.Show();
    MSG msg;
    if (!savePath.empty()) {
        // Dispatching the pending messages first lets the windows and live controls paint before
        // their buffers are saved.
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        const bool saved = gallery.Save(savePath);
        std::printf("xpbutton-gallery: %s %s\n", saved ? "saved" : "could not save", savePath.c_str());
        std::fflush(stdout);
        const DWORD until = ::GetTickCount() + holdMs;
        // The signed difference keeps the comparison correct when GetTickCount wraps around. The
        // hold applies only after a successful save.
        while (saved && static_cast<LONG>(until - ::GetTickCount()) > 0) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, until - ::GetTickCount(), QS_ALLINPUT);
            while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
        }
        ::DestroyWindow(gallery.hwnd());
        return saved ? 0 : 1;
    }
    // GetMessageA returns 0 on WM_QUIT and −1 on error, and both end the loop.
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        // IsDialogMessageA gives Tab navigation among the live controls.
        if (!::IsDialogMessageA(gallery.hwnd(), &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    return 0;
}
