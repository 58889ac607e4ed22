#include "app/design_window.h"

#include <algorithm>

#include "platform/win32/shell_win32.h"

namespace vantorel::win32 {

DesignWindow::~DesignWindow() {
    // A window with WM_DESTROY work of its own has destroyed itself in its own destructor already.
    Destroy();
    while (!controls_.empty()) controls_.pop_back();
}

void DesignWindow::Destroy() {
    if (live() == nullptr) return;
    // The owner a modal showing disabled takes input again before the window goes: destroying the
    // active window hands activation to its owner only while that owner is enabled. Otherwise the
    // system activates another program's window (the taskbar) and the keyboard goes there, while
    // the owner, made active again afterwards, only looks active.
    if (disabledOwner_ != nullptr) ::EnableWindow(disabledOwner_, TRUE);
    disabledOwner_ = nullptr;
    ::DestroyWindow(hwnd_);
}

SIZE DesignWindow::OuterSize(UINT dpi) const {
    RECT outer{0, 0, TwipsToPixels(shape_.clientWidth, dpi), TwipsToPixels(shape_.clientHeight, dpi)};
    ::AdjustWindowRectEx(&outer, shape_.style, FALSE, shape_.exStyle);
    return {outer.right - outer.left, outer.bottom - outer.top};
}

bool DesignWindow::CreateDesignWindow(HINSTANCE instance, HWND owner, HICON icon, HICON smallIcon) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &DesignWindow::WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hIconSm = smallIcon;
    windowClass.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = shape_.className;
    if (::RegisterClassExA(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

    owner_ = owner;
    HWND hwnd = ::CreateWindowExA(shape_.exStyle, shape_.className, shape_.caption, shape_.style, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 100, 100, owner, nullptr, instance, this);
    if (hwnd == nullptr) return false;
    dpi_ = DpiOfWindow(hwnd);
    const SIZE outer = OuterSize(dpi_);
    ::SetWindowPos(hwnd, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    font_.reset(CreateDesignFont(dpi_));
    ::SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    return true;
}

void DesignWindow::ApplyDpi(UINT dpi) {
    dpi_ = dpi;
    UniqueHfont old = std::move(font_);  // deleted once every control has the new one
    font_.reset(CreateDesignFont(dpi));
    if (hwnd_ != nullptr) ::SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    for (auto& control : controls_) control->Relayout(dpi, font_.get());
    OnDpiChanged(dpi);
}

void DesignWindow::OnDpiChanged(UINT) {}

LRESULT DesignWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcA(hwnd_, message, wParam, lParam);
}

void DesignWindow::ShowModal() {
    if (live() == nullptr) return;
    if (owner_ != nullptr && ::IsWindowEnabled(owner_)) {
        disabledOwner_ = owner_;
        ::EnableWindow(owner_, FALSE);
    }
    ::ShowWindow(hwnd_, SW_SHOW);
    MSG msg;
    while (live() != nullptr) {
        BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));  // leave the quit for the outer loop
            break;
        }
        if (got == -1) break;
        DispatchQueuedMessage(msg);
    }
    Destroy();
    if (disabledOwner_ != nullptr) ::EnableWindow(disabledOwner_, TRUE);  // destroyed by someone else
    disabledOwner_ = nullptr;
}

LRESULT DesignWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DPICHANGED: {
            // Moved to a monitor of another DPI: lay out again and take the size the system suggests.
            ApplyDpi(HIWORD(wParam));
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            ::SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                           suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_GETMINMAXINFO: {
            // The design's size at the window's DPI is never cut to the screen's (a monitor of
            // 200 % may be wider in pixels than the one the window came from).
            const SIZE outer = OuterSize(dpi_);
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMaxTrackSize.x = std::max<LONG>(info->ptMaxTrackSize.x, outer.cx);
            info->ptMaxTrackSize.y = std::max<LONG>(info->ptMaxTrackSize.y, outer.cy);
            return 0;
        }
        case WM_DESTROY: destroying_ = true; break;
        default: break;
    }
    return OnMessage(message, wParam, lParam);
}

}  // namespace vantorel::win32
