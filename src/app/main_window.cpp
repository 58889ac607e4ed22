/*
 * Implements the main window: the on/off switch (an XP button window), two panels with a label and
 * a button each, a row of three buttons, and the window's icons and timers. Each event is passed
 * on through `handlers_`, and a handler that is not set is skipped. The window and its icons
 * follow the DPI: `Create` loads the icons at the system's sizes and calls `ApplyDpi`, and
 * `OnDpiChanged` moves the switch and loads icons for the new DPI. `SetIcon` picks one of the
 * three lights, and `ShowIcon` shows that light's picture at the window's DPI. The timers keep
 * their settings while no window exists and start once `Create` gives them its handle.
 */
#include "app/main_window.h"

#include <utility>

#include "app/history_window.h"
#include "platform/win32/resource_ids.h"
#include "ui/main/tray.h"

namespace vantorel::win32 {

namespace {

constexpr const char* kClassName = "VantorelFrmMain";
constexpr int kSwitchId = 100;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// The design, in twips; panel contents relative to their panel.
constexpr TwipsRect kBtnOnOffRect{120, 120, 2415, 4095};
// Index 0 is the Update panel and index 1 the Options panel.
constexpr TwipsRect kUfRects[2] = {{2640, 1920, 6375, 1695}, {2640, 120, 6375, 1695}};  // "Update", "Options"
constexpr const char* kUfCaptions[2] = {"Update", "Options"};
// The panels' texts use the room their panel has (two lines down to the button), so that they are
// shown whole at every DPI and font.
constexpr TwipsRect kLRects[2] = {{480, 360, 5775, 540}, {480, 360, 5775, 540}};
// These captions are indexed in creation order: `Create` makes the Options panel first, so index 0
// is its text and index 1 is the Update panel's.
constexpr const char* kLCaptions[2] = {"Selectable options such as starting when windows boots...",
                                       "Check for Vantorel updates..."};
constexpr TwipsRect kPanelButtonRect{2400, 960, 3855, 495};
constexpr TwipsRect kRowRects[3] = {{2640, 3720, 2055, 495}, {4800, 3720, 2055, 495}, {6960, 3720, 2055, 495}};
// Indexes 0 to 2 are the row below the panels; 3 and 4 are the Update and Options panels' buttons.
constexpr const char* kBtnOCaptions[5] = {"&Tray", "&Exit", "&Help", "&Updates", "&Options"};

HICON LoadIconSized(HINSTANCE instance, int id, int size) {
    return static_cast<HICON>(::LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

// A system metric at `dpi`: GetSystemMetricsForDpi where the system has it, else scaled.
int MetricForDpi(int index, UINT dpi) {
    using ForDpiFunction = int(WINAPI*)(int, UINT);
    // GetSystemMetricsForDpi is looked up at run time, so the program still runs where user32
    // lacks it.
    if (HMODULE user32 = ::GetModuleHandleA("user32.dll")) {
        auto get = reinterpret_cast<ForDpiFunction>(
            reinterpret_cast<void*>(::GetProcAddress(user32, "GetSystemMetricsForDpi")));
        if (get != nullptr) return get(index, dpi);
    }
    // The fallback scales the value from the system's DPI: a 32-pixel icon metric becomes
    // MulDiv(32, 144, 96) = 48 at 144 DPI.
    return ::MulDiv(::GetSystemMetrics(index), static_cast<int>(dpi), 96);
}

}  // namespace

// Builds a popup menu from `items` and shows it at the cursor. It returns the chosen command, or 0
// when the menu is dismissed or could not be created.
int TrackTrayMenu(HWND owner, const std::vector<TrayMenuItem>& items) {
    HMENU menu = ::CreatePopupMenu();
    if (menu == nullptr) return 0;
    for (const TrayMenuItem& item : items) {
        // Command 0 marks a separator and can't be chosen.
        if (item.command == 0) ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        else ::AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(item.command), Widen(item.caption).c_str());
        if (item.isDefault) ::SetMenuDefaultItem(menu, static_cast<UINT>(item.command), FALSE);
    }
    POINT at{};
    ::GetCursorPos(&at);
    // The owner in the foreground, and a message after the menu: without them the menu stays open
    // when the user clicks elsewhere.
    ::SetForegroundWindow(owner);
    // TPM_RETURNCMD returns the choice instead of posting WM_COMMAND, and TPM_NONOTIFY sends the
    // owner no menu notifications while the menu is open.
    const int command = static_cast<int>(
        ::TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, owner, nullptr));
    ::PostMessageW(owner, WM_NULL, 0, 0);
    ::DestroyMenu(menu);
    return command;
}

xpbutton::PropertyBag BtnOnOffDesign() {
    xpbutton::PropertyBag design;
    design.Write("BTYPE", std::int32_t{3});  // the rounded XP look with a gradient face
    design.Write("TX", std::string("OFF"));
    design.Write("FONT", platform::FontDesc{"Verdana", 14.25, true, false, false, false});
    // With COLTYPE 2 the colour properties below set the face, and the normal and `O` colours are
    // given the same values.
    design.Write("COLTYPE", std::int32_t{2});  // colours from BackColor
    design.Write("FOCUSR", true);
    design.Write("BCOL", std::int32_t{0x0000C0});
    design.Write("BCOLO", std::int32_t{0x0000C0});
    design.Write("FCOL", std::int32_t{0xFFFFFF});
    design.Write("FCOLO", std::int32_t{0xFFFFFF});
    // CHECK makes the button a toggle, and VALUE false starts it released, matching its "OFF"
    // text.
    design.Write("CHECK", true);
    design.Write("VALUE", false);
    return design;
}

std::uint32_t Win32Timer::Apply() {
    // Without a window the settings are only stored; `Create` calls `Apply` again once it has set
    // the handle.
    if (hwnd_ == nullptr) return 0;
    if (!enabled_ || interval_ == 0) {
        ::KillTimer(hwnd_, id_);
        return 0;
    }
    // SetTimer with an id already in use resets that timer, so a new interval takes effect without
    // killing the timer first.
    if (::SetTimer(hwnd_, id_, interval_, nullptr) != 0) return 0;
    DWORD error = ::GetLastError();
    // The stored state then says disabled, so `enabled_` matches the timer, which is not running.
    enabled_ = false;  // no tick will come: the timer is not running
    return error != 0 ? error : ERROR_NOT_ENOUGH_QUOTA;  // refused without a code: the timers ran out
}

void Win32Timer::SetInterval(std::uint32_t milliseconds) {
    interval_ = milliseconds;
    Apply();
}

std::uint32_t Win32Timer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    return Apply();
}

MainWindow::MainWindow()
    : DesignWindow({kClassName, "Vantorel", kStyle, WS_EX_CONTROLPARENT, kClientWidth, kClientHeight}) {}

// Destroying here, while the derived object still exists, means WM_DESTROY and WM_NCDESTROY still
// reach `MainWindow::OnMessage`, which runs the unload handler and clears the timers' handle.
MainWindow::~MainWindow() { Destroy(); }  // while the handlers of WM_DESTROY are still here

bool MainWindow::Create(HINSTANCE instance) {
    const int largeSize = ::GetSystemMetrics(SM_CXICON), smallSize = ::GetSystemMetrics(SM_CXSMICON);
    // Index order 0 dark bulb, 1 lit bulb, 2 padlock; `lights_`, `sized_` and `ShowIcon` all use
    // it.
    const int ids[3] = {IDI_BULB_DARK, IDI_BULB_LIT, IDI_PADLOCK};
    for (int i = 0; i < 3; ++i) {
        lights_[static_cast<std::size_t>(i)] = {UniqueHicon(LoadIconSized(instance, ids[i], largeSize)),
                                                UniqueHicon(LoadIconSized(instance, ids[i], smallSize))};
    }
    // `icon_` always holds a handle from `lights_`; `ShowIcon` swaps in the `sized_` copy at the
    // window's DPI.
    icon_ = lights_[2].large.get();  // the design icon: the padlock

    // The switch's window class has to exist before `onOff_.Create` below.
    if (!XPButtonWindow::RegisterWindowClass(instance)) return false;
    if (!CreateDesignWindow(instance, nullptr, lights_[2].large.get(), lights_[2].small.get())) return false;
    HWND hwnd = hwnd_;
    const UINT dpi = Dpi();

    RECT r = ToPixels(kBtnOnOffRect, dpi);
    xpbutton::PropertyBag design = BtnOnOffDesign();
    // The switch is not made through `Add`, so `ApplyDpi` does not lay it out; `OnDpiChanged`
    // moves it and sets its DPI itself.
    if (!onOff_.Create(hwnd, kSwitchId, r.left, r.top, r.right - r.left, r.bottom - r.top, "BtnOnOff", &design))
        return false;
    onOff_.events().Click = [this] {
        if (handlers_.switchClick) handlers_.switchClick();
    };
    onOff_.Show();

    // Making the Options panel first puts its button ahead of Update's in the tab order; the three
    // row buttons follow.
    for (int i = 1; i >= 0; --i) {  // "Options" above "Update"
        auto index = static_cast<std::size_t>(i);
        uf_[index] = &Add<Win32Frame>(hwnd, kUfCaptions[i], kUfRects[i]);
        HWND panel = uf_[index]->hwnd();
        // The label and button are children of the panel, so their rectangles are relative to the
        // panel.
        l_[static_cast<std::size_t>(1 - i)] = &Add<Win32Label>(panel, kLCaptions[1 - i], kLRects[1 - i]);
        const int buttonIndex = i == 1 ? 4 : 3;
        btnO_[static_cast<std::size_t>(buttonIndex)] =
            &Add<Win32Button>(panel, kBtnOCaptions[buttonIndex], kPanelButtonRect);
    }
    for (int i = 0; i < 3; ++i)
        btnO_[static_cast<std::size_t>(i)] = &Add<Win32Button>(hwnd, kBtnOCaptions[i], kRowRects[i]);

    // Explorer announces a restart with this message and reports the tray icon's mouse events with
    // the other; the program runs elevated, so both have to be let through the window's message
    // filter to arrive at all.
    taskbarCreated_ = ::RegisterWindowMessageA("TaskbarCreated");
    using FilterFunction = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
    if (HMODULE user32 = ::GetModuleHandleA("user32.dll")) {
        auto allow = reinterpret_cast<FilterFunction>(
            reinterpret_cast<void*>(::GetProcAddress(user32, "ChangeWindowMessageFilterEx")));
        // A zero from RegisterWindowMessageA means no message id was registered, so it is not let
        // through. Where user32 lacks ChangeWindowMessageFilterEx, neither call is made.
        if (allow != nullptr && taskbarCreated_ != 0) allow(hwnd, taskbarCreated_, 1 /* MSGFLT_ALLOW */, nullptr);
        if (allow != nullptr) allow(hwnd, kTrayCallbackMessage, 1 /* MSGFLT_ALLOW */, nullptr);
    }

    if (HMENU system = ::GetSystemMenu(hwnd, FALSE)) {
        ::AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
        ::AppendMenuW(system, MF_STRING, kSysCommandHistory, L"History\u2026");
    }

    // This lays out every owned control and, through `OnDpiChanged`, loads `sized_`. `ShowIcon`
    // needs those icons, so this has to come before the first icon change.
    ApplyDpi(dpi);
    // Focus rectangles and access-key underlines shown from the start, not only after a key press.
    ::SendMessageA(hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);

    // Each timer gets the window's handle and then its stored state: one that was enabled with an
    // interval starts now.
    tmr_.hwnd_ = hwnd;
    timer_.hwnd_ = hwnd;
    listsTimer_.hwnd_ = hwnd;
    tmr_.Apply();
    timer_.Apply();
    listsTimer_.Apply();
    return true;
}

void MainWindow::OnDpiChanged(UINT dpi) {
    RECT r = ToPixels(kBtnOnOffRect, dpi);
    ::SetWindowPos(onOff_.hwnd(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    onOff_.SetDpi(dpi);

    HINSTANCE instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrA(hwnd_, GWLP_HINSTANCE));
    const int ids[3] = {IDI_BULB_DARK, IDI_BULB_LIT, IDI_PADLOCK};
    // The previous icons stay alive until this function returns, after `ShowIcon` has given the
    // window the new ones. The window never shows an icon that has already been destroyed.
    std::array<IconPair, 3> previous = std::move(sized_);  // destroyed once the window shows the new ones
    for (std::size_t i = 0; i < 3; ++i)
        sized_[i] = {UniqueHicon(LoadIconSized(instance, ids[i], MetricForDpi(SM_CXICON, dpi))),
                     UniqueHicon(LoadIconSized(instance, ids[i], MetricForDpi(SM_CXSMICON, dpi)))};
    ShowIcon();
}

void MainWindow::ShowIcon() {
    if (hwnd_ == nullptr) return;
    // A handle that isn't one of the three lights is used for both sizes as it is.
    HICON large = icon_, small = icon_;
    for (std::size_t i = 0; i < 3; ++i) {
        if (lights_[i].large.get() == icon_) {
            large = sized_[i].large.get();
            small = sized_[i].small.get();
        }
    }
    ::SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
    ::SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

void MainWindow::SetIcon(platform::IconHandle icon) {
    HICON large = reinterpret_cast<HICON>(icon);
    // Setting the light the window already shows does nothing, so a repeated light sends no
    // WM_SETICON.
    if (large == icon_) return;
    icon_ = large;
    ShowIcon();  // the light's picture at the window's DPI
}

std::string MainWindow::Caption() const {
    if (hwnd_ == nullptr) return std::string();
    int length = ::GetWindowTextLengthA(hwnd_);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    // GetWindowTextA returns 0 for an empty caption or a failure, and both give an empty string.
    // The buffer's spare null is cut off.
    int got = ::GetWindowTextA(hwnd_, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return text;
}

void MainWindow::SetCaption(const std::string& caption) {
    if (hwnd_ != nullptr) ::SetWindowTextA(hwnd_, caption.c_str());
}

bool MainWindow::Visible() const { return hwnd_ != nullptr && ::IsWindowVisible(hwnd_) != FALSE; }

void MainWindow::SetVisible(bool visible) {
    if (hwnd_ != nullptr) ::ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE);
}

platform::WindowState MainWindow::State() const {
    if (hwnd_ != nullptr && ::IsIconic(hwnd_)) return platform::WindowState::Minimized;
    if (hwnd_ != nullptr && ::IsZoomed(hwnd_)) return platform::WindowState::Maximized;
    return platform::WindowState::Normal;
}

void MainWindow::SetState(platform::WindowState state) {
    // Asking for the state the window is already in does nothing.
    if (hwnd_ == nullptr || state == State()) return;
    switch (state) {
        case platform::WindowState::Normal: ::ShowWindow(hwnd_, SW_RESTORE); break;
        case platform::WindowState::Minimized: ::ShowWindow(hwnd_, SW_MINIMIZE); break;
        case platform::WindowState::Maximized: ::ShowWindow(hwnd_, SW_MAXIMIZE); break;
    }
}

std::int32_t MainWindow::Width() const {
    RECT r{};
    if (hwnd_ != nullptr) ::GetWindowRect(hwnd_, &r);
    // Both sizes are 0 when the window does not exist.
    return r.right - r.left;
}

std::int32_t MainWindow::Height() const {
    RECT r{};
    if (hwnd_ != nullptr) ::GetWindowRect(hwnd_, &r);
    return r.bottom - r.top;
}

void MainWindow::Move(std::int32_t left, std::int32_t top) {
    if (hwnd_ != nullptr) ::SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = hwnd_;
    // A registered message has no constant value, so it can't be a case label and is checked
    // before the switch. The check against 0 keeps an unregistered id from matching.
    if (message == taskbarCreated_ && taskbarCreated_ != 0) {
        if (handlers_.taskbarCreated) handlers_.taskbarCreated();
        return 0;
    }
    switch (message) {
        case WM_TIMER:
            if (wParam == tmr_.id_ && handlers_.tmrTick) handlers_.tmrTick();
            else if (wParam == timer_.id_ && handlers_.timerTick) handlers_.timerTick();
            else if (wParam == listsTimer_.id_ && handlers_.listsTick) handlers_.listsTick();
            return 0;
        case WM_COMMAND:
            if (RouteCommand(wParam, lParam)) return 0;
            break;
        case WM_SYSCOMMAND:
            // The system uses the low four bits of a WM_SYSCOMMAND id, so they are masked off
            // before comparing.
            if ((wParam & 0xFFF0) == kSysCommandHistory) {
                if (handlers_.history) handlers_.history();
                return 0;
            }
            break;
        case WM_SIZE:
            if (handlers_.resize) handlers_.resize();
            return 0;
        case WM_ACTIVATE:
            // Keyboard focus comes back to the control that had it (the switch at first).
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = ::GetFocus();
                // Only a child of this window is remembered, so focus that has moved to another
                // window is not brought back here.
                if (focus != nullptr && ::IsChild(hwnd, focus)) focus_ = focus;
            }
            break;
        // The remembered control is used only while it still exists; otherwise focus goes to the
        // switch.
        case WM_SETFOCUS: ::SetFocus(focus_ != nullptr && ::IsWindow(focus_) ? focus_ : onOff_.hwnd()); return 0;
        case kTrayCallbackMessage:
            // The tray icon's notification: the mouse message over the icon in the low word.
            if (handlers_.trayNotification) handlers_.trayNotification(LOWORD(lParam));
            return 0;
        case WM_CLOSE:
            // With no close handler set, closing destroys the window and so ends the program.
            if (handlers_.close) handlers_.close();
            else Destroy();
            return 0;
        case WM_QUERYENDSESSION: return TRUE;  // the user is logging off or the system shuts down: nothing holds it up
        case WM_ENDSESSION:
            // The session ends once this returns: the same unload as "&Exit", now.
            if (wParam != FALSE) {
                if (handlers_.close) handlers_.close();
                else Destroy();
            }
            return 0;
        case WM_DESTROY:
            // The quit message ends the `GetMessageA` loop in `WinMain`, and exit code 0 becomes
            // the program's return value.
            if (handlers_.unload) handlers_.unload();
            ::PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY:
            // A cleared handle makes every later `Apply` do nothing, so no timer call uses a
            // destroyed window.
            tmr_.hwnd_ = nullptr;
            timer_.hwnd_ = nullptr;
            listsTimer_.hwnd_ = nullptr;
            break;
        default: break;
    }
    return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

// Bundles the window and its controls, timers and lights, in their index order, for the code that
// drives FrmMain.
FrmMainControls MainWindow::Controls() {
    return FrmMainControls{*this,
                           BtnOnOff(),
                           Tmr(),
                           Timer(),
                           {&BtnO(0), &BtnO(1), &BtnO(2), &BtnO(3), &BtnO(4)},
                           {&Uf(0), &Uf(1)},
                           {&L(0), &L(1)},
                           {Lights(0), Lights(1), Lights(2)}};
}

}  // namespace vantorel::win32
