/*
 * Windows wrappers for the notification icon, window placement and the system menu, starting a
 * file through the desktop's shell, message boxes, the message pump and the instance mutexes.
 * Every queued message goes through DispatchQueuedMessage. The pump records the message it is
 * dispatching, so nested pumps and the timer check see the innermost one.
 */
#include "platform/win32/shell_win32.h"

#include "platform/win32/controls_win32.h"

#include <exdisp.h>
#include <shellapi.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>
#include <servprov.h>

#include <cstdio>
#include <cstring>

#include "platform/win32/com.h"

namespace vantorel::win32 {

bool Win32NotifyArea::ShellNotifyIcon(std::uint32_t message, const platform::NotifyIconData& data) {
    NOTIFYICONDATAA record;
    std::memset(&record, 0, sizeof record);
    // Only the first version's fields are filled, and this size keeps the shell from reading past
    // them.
    record.cbSize = NOTIFYICONDATAA_V1_SIZE;
    record.hWnd = reinterpret_cast<HWND>(data.window);
    record.uID = data.id;
    record.uFlags = data.flags;
    record.uCallbackMessage = data.callbackMessage;
    record.hIcon = reinterpret_cast<HICON>(data.icon);
    // A tip shorter than the field is copied whole. A longer one keeps the field's size minus one
    // bytes, which leaves room for the terminator.
    std::size_t length = data.tip.size() < sizeof record.szTip ? data.tip.size() : sizeof record.szTip - 1;
    std::memcpy(record.szTip, data.tip.data(), length);
    record.szTip[length] = '\0';
    return ::Shell_NotifyIconA(message, &record) != FALSE;
}

bool Win32WindowManager::SetWindowPos(platform::WindowHandle window, platform::WindowHandle insertAfter, std::int32_t x,
                                      std::int32_t y, std::int32_t cx, std::int32_t cy, std::uint32_t flags) {
    return ::SetWindowPos(reinterpret_cast<HWND>(window), reinterpret_cast<HWND>(insertAfter), x, y, cx, cy, flags) !=
           FALSE;
}

std::int32_t Win32WindowManager::ScreenWidth() const { return ::GetSystemMetrics(SM_CXSCREEN); }
std::int32_t Win32WindowManager::ScreenHeight() const { return ::GetSystemMetrics(SM_CYSCREEN); }

bool Win32WindowManager::DeleteSystemMenuCommand(platform::WindowHandle window, std::uint32_t command) {
    // FALSE returns the window's own copy of the system menu, so the deletion affects only this
    // window.
    HMENU menu = ::GetSystemMenu(reinterpret_cast<HWND>(window), FALSE);
    return menu != nullptr && ::DeleteMenu(menu, command, MF_BYCOMMAND) != FALSE;
}

std::string Win32Shell::OpenAsDesktopUser(const std::string& file) {
    ComScope com;
    Calls ok;
    Com<IShellWindows> windows;
    // CSIDL_DESKTOP as the location, with an empty root, selects the desktop window for
    // FindWindowSW.
    Variant desktop(static_cast<LONG>(CSIDL_DESKTOP)), empty;
    long desktopWindow = 0;
    Com<IDispatch> found;
    Com<IServiceProvider> provider;
    Com<IShellBrowser> browser;
    Com<IShellView> view;
    Com<IDispatch> background;
    Com<IShellFolderViewDual> folderView;
    Com<IDispatch> application;
    Com<IShellDispatch2> shell;
    // Each step runs only if every earlier one succeeded. The && chain stops at the first call
    // that ok reports as failed, and ok.failure() later names that call. FindWindowSW can succeed
    // without returning a window, so a null result is turned into E_FAIL.
    if (ok(::CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows, windows.putVoid()),
           "CoCreateInstance(ShellWindows)") &&
        ok(windows->FindWindowSW(desktop.get(), empty.get(), SWC_DESKTOP, &desktopWindow, SWFO_NEEDDISPATCH,
                                 found.put()),
           "IShellWindows::FindWindowSW") &&
        ok(found.get() != nullptr ? S_OK : E_FAIL, "IShellWindows::FindWindowSW (no desktop)") &&
        ok(found->QueryInterface(IID_IServiceProvider, provider.putVoid()), "QueryInterface(IServiceProvider)") &&
        ok(provider->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.putVoid()),
           "IServiceProvider::QueryService(SID_STopLevelBrowser)") &&
        ok(browser->QueryActiveShellView(view.put()), "IShellBrowser::QueryActiveShellView") &&
        ok(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.putVoid()), "IShellView::GetItemObject") &&
        ok(background->QueryInterface(IID_IShellFolderViewDual, folderView.putVoid()),
           "QueryInterface(IShellFolderViewDual)") &&
        ok(folderView->get_Application(application.put()), "IShellFolderViewDual::get_Application") &&
        ok(application->QueryInterface(IID_IShellDispatch2, shell.putVoid()), "QueryInterface(IShellDispatch2)")) {
        // ShellExecute's result also goes through ok, so a failure of the launch itself is
        // reported the same way as a failed lookup.
        ok(shell->ShellExecute(Bstr(Wide(file)), Variant(std::wstring()), Variant(std::wstring()),
                               Variant(std::wstring(L"open")), Variant(static_cast<LONG>(SW_SHOWNORMAL))),
           "IShellDispatch2::ShellExecute");
    }
    const ComFailure& failure = ok.failure();
    // Success gives an empty string. A failed call gives its name, then "failed with HRESULT
    // 0x80004005: " for E_FAIL, then the failure text.
    if (!failure.Failed()) return std::string();
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(failure.hresult));
    return failure.call + " failed with HRESULT " + code + ": " + failure.text;
}

void Win32Shell::ShowMessage(platform::WindowHandle owner, const std::string& text, const std::string& title,
                             std::uint32_t style) {
    ::MessageBoxA(reinterpret_cast<HWND>(owner), text.c_str(), title.c_str(), style);
}

Win32MessagePump::Win32MessagePump() {
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    // This is the number of counter ticks in kYieldMicroseconds. With a 10 MHz counter, 10,000,000
    // × 1000 / 1,000,000 gives 10,000 ticks, and multiplying first keeps the precision.
    yieldTicks_ = frequency.QuadPart * kYieldMicroseconds / 1'000'000;
}

bool Win32MessagePump::YieldToMessages() {
    // Once WM_QUIT has been seen, every yield and pump returns false at once, so long work can
    // stop.
    if (quitting_) return false;
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    // Between looks only the performance counter is read, and the queue is left alone.
    if (now.QuadPart - lastLook_ < yieldTicks_) return true;
    lastLook_ = now.QuadPart;
    return PumpMessages();
}

bool Win32MessagePump::PumpMessages() {
    if (quitting_) return false;
    // The common case: nothing waiting. The high word is what the queue holds now.
    if (HIWORD(::GetQueueStatus(QS_ALLINPUT)) == 0) return true;
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // WM_QUIT is posted again with its exit code so the outer main loop still receives it,
            // and this pump stops here.
            quitting_ = true;
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        // Saved and restored around the dispatch because a handler may pump again. InOwnTimerTick
        // then sees the innermost message, and the outer one comes back when the handler returns.
        const MSG* outer = dispatching_;
        dispatching_ = &message;
        DispatchQueuedMessage(message);
        dispatching_ = outer;
    }
    return true;
}

void DispatchQueuedMessage(MSG& message) {
    // Keyboard handling works per top-level window, so the root window is found first. Thread
    // messages without a window skip every dialog step.
    HWND root = message.hwnd != nullptr ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    // A key queued for a window before it was disabled (pressed while a long step ran, just before
    // the step opened a modal window) is not the disabled window's any more: its access key would
    // open a second options window over the first.
    if (root != nullptr && message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST &&
        !::IsWindowEnabled(root))
        return;
    // Alt+letter: the program's own rule for an access key that two buttons share ("&Close" and
    // "&Check for Updates") and for buttons on a hidden frame; the dialog handling otherwise.
    if (root != nullptr && message.message == WM_SYSCHAR && HandleAccessKey(root, static_cast<char>(message.wParam)))
        return;
    // When IsDialogMessageA takes the message, it has already been handled, and it must not be
    // translated or dispatched again.
    if (root != nullptr && ::IsDialogMessageA(root, &message)) return;
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
}

bool Win32Instance::PreviousInstance() {
    // Each call replaces the held handle. ERROR_ALREADY_EXISTS after a successful create means
    // another process made the name first. The handle is kept either way, so the name lasts while
    // this object lives.
    HANDLE mutex = ::CreateMutexA(nullptr, FALSE, instanceName_);
    bool existed = mutex != nullptr && ::GetLastError() == ERROR_ALREADY_EXISTS;
    instanceMutex_.reset(mutex);
    return existed;
}

void Win32Instance::CreateNamedMutex(const std::string& name) {
    // The handle is kept rather than closed, so the named mutex exists for as long as this object
    // lives.
    namedMutex_.reset(::CreateMutexA(nullptr, FALSE, name.c_str()));
}

}  // namespace vantorel::win32
