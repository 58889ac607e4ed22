// The base of the program's top-level windows: a window whose design is laid out in twips and
// scaled to the window's DPI. It owns its window (destroyed once, safely while it is already being
// destroyed) and the controls made through `Add`, creates the window at its DPI with the design's
// client size, and handles what every such window does alike: a move to a monitor of another DPI
// (WM_DPICHANGED: a new design font, every control laid out again in twips, the suggested
// rectangle taken), the track size (WM_GETMINMAXINFO: the design's size at the window's DPI is
// never cut to the screen's), and the modal loop. A window adds what is its own through two hooks:
// `OnDpiChanged` for what is laid out otherwise than a standard control (icons at the DPI, a custom
// control's DPI, a picture box's new image), `OnMessage` for every other message.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/controls_win32.h"
#include "platform/win32/gdi_objects.h"
#include "platform/win32/message_window.h"

namespace vantorel::win32 {

// What a design window is made of before it exists.
struct DesignWindowShape {
    const char* className;
    const char* caption;
    DWORD style;
    DWORD exStyle;
    int clientWidth, clientHeight;  // the design's client area, in twips
};

class DesignWindow : public MessageWindow<DesignWindow> {
public:
    virtual ~DesignWindow();

    // Destroys the window (once); safe while it is already being destroyed.
    void Destroy();
    // The window while it is not being destroyed: null before it exists and from WM_DESTROY on.
    HWND live() const { return destroying_ ? nullptr : hwnd_; }
    // The DPI the window is laid out for.
    UINT Dpi() const { return dpi_; }
    // The window's outer size for the design's client area at `dpi`.
    SIZE OuterSize(UINT dpi) const;

    // Shows the window modally: its owner takes no input until the window closes. Messages of every
    // window, the owner's timers included, keep flowing; a quit message met here is left for the
    // outer loop. The owner is enabled again before the window is destroyed, so it is the window
    // activated in its place. Returns when the window is closed.
    void ShowModal();

protected:
    explicit DesignWindow(const DesignWindowShape& shape) : shape_(shape) {}

    // Registers the window class (with `icon` and `smallIcon`; none: the system's), creates the
    // window hidden and owned by `owner` at the system's position, at its DPI with the design's
    // client size, and makes the design font for that DPI. False (GetLastError set) when there is
    // no window station or display to create it on.
    bool CreateDesignWindow(HINSTANCE instance, HWND owner, HICON icon = nullptr, HICON smallIcon = nullptr);

    // The design font at the window's DPI.
    HFONT Font() const { return font_.get(); }

    // Makes a control on `parent` (this window or a frame of it) at the window's DPI with the
    // design font: `Control(parent, caption, rect, dpi, font, extra...)`. The window owns it and lays
    // it out again whenever its DPI changes; controls go in the reverse order of their making.
    template <class Control, class... Extra>
    Control& Add(HWND parent, const std::string& caption, const TwipsRect& rect, Extra&&... extra) {
        auto control =
            std::make_unique<Control>(parent, caption, rect, dpi_, font_.get(), std::forward<Extra>(extra)...);
        Control& made = *control;
        controls_.push_back(std::move(control));
        return made;
    }

    // Lays the window out for `dpi`: a new design font, every owned control at `dpi` with it, then
    // `OnDpiChanged`; the old font is deleted once everything has the new one.
    void ApplyDpi(UINT dpi);

    // What the window lays out for `dpi` besides its owned controls; `Font()` is the new font.
    virtual void OnDpiChanged(UINT dpi);
    // Every message the base leaves to the window (WM_DESTROY too, after `live()` has become null).
    // Returns DefWindowProc's answer for what it leaves alone.
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    friend class MessageWindow<DesignWindow>;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    DesignWindowShape shape_;
    HWND owner_ = nullptr;
    HWND disabledOwner_ = nullptr;  // the owner while a modal showing keeps it disabled
    bool destroying_ = false;
    UINT dpi_ = 96;
    UniqueHfont font_;  // declared before the controls: it outlives them
    std::vector<std::unique_ptr<DesignControl>> controls_;
};

}  // namespace vantorel::win32
