// FrmMain's Win32 window under Wine on a virtual display, with the program's own resources linked
// in and the program's own wiring (`Program`) on it: what the window logic asks of the real window
// (the status light as its icon, the session's end), the sweep's
// yield, the tray routines against Wine's shell, the layout in twips at each DPI and the tab order. Start-up, the
// switch, clicks, hiding in the tray and back, closing and the layout of the real program at 150 % are proved in
// tests/e2e/.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

#include "app/history_window.h"
#include "app/main_window.h"
#include "app/program.h"
#include "platform/win32/connection_table_win32.h"
#include "platform/win32/file_system_win32.h"
#include "platform/win32/http_transfer_win32.h"
#include "platform/win32/task_scheduler_win32.h"
#include "platform/win32/processes_win32.h"
#include "platform/win32/registry_win32.h"
#include "guard/attempts.h"
#include "settings/settings.h"
#include "platform/win32/shell_win32.h"
#include "platform/win32/signature_check_win32.h"
#include "ui/main/frm_main.h"
#include "ui/main/tray.h"
#include "win32/ui_input.h"

namespace vantorel {
namespace {

// The shell, noting each call as "message answer tip".
class NotingNotifyArea final : public platform::NotifyArea {
public:
    bool ShellNotifyIcon(std::uint32_t message, const platform::NotifyIconData& data) override {
        bool ok = real.ShellNotifyIcon(message, data);
        calls.push_back(std::to_string(message) + (ok ? " ok " : " refused ") + data.tip);
        return ok;
    }
    win32::Win32NotifyArea real;
    std::vector<std::string> calls;
};

// The program's own wiring (`Program`) on a real window, around a tray that notes what it is asked.
struct ProgramOnWindow {
    explicit ProgramOnWindow(win32::MainWindow& window)
        : program(win32::ProgramPlatform{registry, files, table, windows, pump, instance, tray, shell, scheduler, inet,
                                         fd1, fd2, fd3, lists, signatures, processes},
                  window, "C:\\nowhere", "C:\\nowhere", [this](const std::string& text) { said += text; }) {}
    NotingNotifyArea tray;
    win32::Win32Registry registry;
    win32::Win32FileSystem files;
    win32::Win32ConnectionTable table;
    win32::Win32WindowManager windows;
    win32::Win32MessagePump pump;
    win32::Win32Instance instance;
    win32::Win32Shell shell;
    win32::Win32TaskScheduler scheduler;
    win32::WinInetTransfer inet{pump}, fd1{pump}, fd2{pump}, fd3{pump}, lists{pump};
    win32::Win32SignatureCheck signatures;
    win32::Win32Processes processes;
    std::string said;
    win32::Program program;
};

// A value under HKEY_CURRENT_USER's settings key as text.
std::string StoredSetting(platform::Registry& registry, const std::string& name) {
    return VariantText(OpenSettings(registry, platform::kHkeyCurrentUser).GetRegistryValue(name, std::string("-")));
}

// True when `upper` is above `lower` in the order of top-level windows.
bool Above(HWND upper, HWND lower) {
    for (HWND w = ::GetWindow(lower, GW_HWNDPREV); w != nullptr; w = ::GetWindow(w, GW_HWNDPREV))
        if (w == upper) return true;
    return false;
}

TEST(MainWindowWin32, ThePointerMovingOverTheWindowNeverRaisesItAClickOnTheTrayIconDoes) {
    win32::MainWindow window;
    ASSERT_TRUE(window.Create(::GetModuleHandleA(nullptr))) << "no display? error " << ::GetLastError();
    ProgramOnWindow real(window);
    HWND hwnd = window.hwnd();
    ::SetWindowPos(hwnd, HWND_TOP, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Another window over the main window's left edge.
    win32::UniqueHwnd cover(::CreateWindowExA(0, "STATIC", "cover", WS_POPUP | WS_VISIBLE, 0, 0, 150, 600, nullptr,
                                              nullptr, nullptr, nullptr));
    ::SetWindowPos(cover.get(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(Above(cover.get(), hwnd));

    // The pointer moves along the window's bare surface above the panels, through the system's input.
    const int dpi = static_cast<int>(window.Dpi());
    POINT from{::MulDiv(2590, dpi, 1440), ::MulDiv(60, dpi, 1440)};
    ::ClientToScreen(hwnd, &from);
    ASSERT_EQ(::WindowFromPoint(from), hwnd);
    int moves = 0;
    for (int step = 0; step < 8; ++step) {
        POINT at{from.x + step * 40, from.y};
        ASSERT_EQ(::WindowFromPoint(at), hwnd);
        win32::Pointer(at.x, at.y, false);
        for (DWORD until = ::GetTickCount() + 60; ::GetTickCount() < until;) {
            MSG msg;
            if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) continue;
            if (msg.message == WM_MOUSEMOVE && msg.hwnd == hwnd) ++moves;
            win32::DispatchQueuedMessage(msg);
        }
    }
    ASSERT_GT(moves, 0) << "the moves reached the window";
    EXPECT_TRUE(Above(cover.get(), hwnd)) << "a mouse move over the window is just a mouse move";

    // A click on the tray icon raises the window, and does not leave it on top.
    ::SendMessageA(hwnd, kTrayCallbackMessage, kTrayIconId, WM_LBUTTONUP);
    EXPECT_TRUE(Above(hwnd, cover.get()));
    EXPECT_EQ(::GetWindowLongPtrA(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

// A shell whose message boxes are noted instead of shown.
class NotingShell final : public win32::Win32Shell {
public:
    void ShowMessage(platform::WindowHandle, const std::string& text, const std::string& title,
                     std::uint32_t) override {
        messages.push_back(title + ": " + text);
    }
    std::vector<std::string> messages;
};

class NoHost final : public FrmMainHost {
    void ShowOptionsModal(platform::WindowHandle, int) override {}
    void EndProgram() override {}
    void ShowHistory() override {}
    int TrackTrayMenu(platform::WindowHandle, const std::vector<TrayMenuItem>&) override { return 0; }
};

TEST(MainWindowWin32, ASweepTimerTheSystemRefusesLeavesTheSwitchOffAndSaysSo) {
    win32::MainWindow window;
    ASSERT_TRUE(window.Create(::GetModuleHandleA(nullptr)));
    ProgramOnWindow real(window);
    NotingShell shell;
    NoHost host;
    // The sweep timer on a window of another process (the desktop's): SetTimer refuses it.
    win32::Win32Timer refused(1, ::GetDesktopWindow());
    FrmMain form(FrmMainPlatform{GuardPlatform{real.registry, real.files, real.table, real.pump, real.instance},
                                 real.windows, real.tray, shell, host},
                 FrmMainControls{window, window.BtnOnOff(), refused, window.Timer(),
                                 {&window.BtnO(0), &window.BtnO(1), &window.BtnO(2), &window.BtnO(3), &window.BtnO(4)},
                                 {&window.Uf(0), &window.Uf(1)}, {&window.L(0), &window.L(1)},
                                 {window.Lights(0), window.Lights(1), window.Lights(2)}},
                 "C:\\nowhere");
    OpenSettings(real.registry, platform::kHkeyCurrentUser).SetRegistryValue(kStateValue, std::string("0"), platform::kRegSz);

    window.BtnOnOff().SetValue(true);  // the user's click flips the switch, then reports it
    form.BtnOnOffClick();
    EXPECT_EQ(std::make_tuple(window.BtnOnOff().Value(), window.BtnOnOff().Caption(), window.BtnOnOff().BackColor()),
              std::make_tuple(false, std::string("OFF"), kOffColour));
    EXPECT_FALSE(refused.Enabled());
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].substr(0, 10 + std::string(kTimerRefusedText).size()),
              std::string("Vantorel: ") + kTimerRefusedText)
        << shell.messages[0];
    EXPECT_EQ(StoredSetting(real.registry, kStateValue), "0") << "nothing stored of a guard that never ran";
}

TEST(MainWindowWin32, TheLightTheTrayTheSweepsYieldAndTheSessionsEndOnTheRealWindow) {
    MSG stale;  // windows of earlier tests on this thread posted their quit message when destroyed
    while (::PeekMessageA(&stale, nullptr, 0, 0, PM_REMOVE)) {}
    win32::MainWindow window;
    ASSERT_TRUE(window.Create(::GetModuleHandleA(nullptr))) << "no display? error " << ::GetLastError();
    HWND hwnd = window.hwnd();
    ProgramOnWindow real(window);
    NotingNotifyArea& tray = real.tray;
    win32::Win32MessagePump& pump = real.pump;
    win32::Program& program = real.program;
    std::string& said = real.said;
    window.SetCaption(StatusText(7, CountForm::BlankBeforeSign));

    // The light the window logic sets is the window's real icon, big and small.
    window.SetIcon(window.Lights(kLightBright));
    EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageA(hwnd, WM_GETICON, ICON_BIG, 0)), window.ShownLight(kLightBright));
    EXPECT_NE(::SendMessageA(hwnd, WM_GETICON, ICON_SMALL, 0), 0);

    // The tray routines against Wine's shell; a restarted taskbar announces itself with the
    // registered message, and the program adds its icon again with the caption as its tip.
    AddTrayIcon(tray, window, window.Icon(), StatusText(0, CountForm::BlankBeforeSign), kTrayCallbackMessage);
    ModifyTrayIcon(tray, window, std::string(100, 'x'), kTrayCallbackMessage);
    RemoveTrayIcon(tray, window);
    ::SendMessageA(hwnd, window.TaskbarCreatedMessage(), 0, 0);
    RemoveTrayIcon(tray, window);
    EXPECT_EQ(tray.calls,
              (std::vector<std::string>{"0 ok Vantorel -  0 attempts intercepted", "1 ok " + std::string(63, 'x'),
                                        "2 ok ", "0 ok Vantorel -  7 attempts intercepted", "2 ok "}))
        << "the tip handed to the shell fits its 64-byte field";

    // (Alt+O let through by a sweep's yield opening "&Options" is proved on the real program, tests/e2e/.)
    // A loop that only yields, as a long sweep does: the status timer's ticks still arrive, each
    // showing the light in the tray.
    tray.calls.clear();
    window.Timer().SetInterval(20);
    window.Timer().SetEnabled(true);
    DWORD until = ::GetTickCount() + 3000;
    while (tray.calls.size() < 3 && ::GetTickCount() < until) ASSERT_TRUE(pump.YieldToMessages());
    ASSERT_GE(tray.calls.size(), 3u);
    EXPECT_EQ(tray.calls[0].substr(0, 2), "1 ");
    window.Timer().SetEnabled(false);

    // Logging off or shutting down closes the window as "&Exit" does, once the session really ends.
    EXPECT_EQ(::SendMessageA(hwnd, WM_QUERYENDSESSION, 0, 0), TRUE) << "the session may end";
    ::SendMessageA(hwnd, WM_ENDSESSION, FALSE, 0);  // it did not end after all
    EXPECT_FALSE(program.form().Unloaded());
    ::SendMessageA(hwnd, WM_ENDSESSION, TRUE, 0);
    EXPECT_TRUE(program.form().Unloaded());
    EXPECT_EQ(window.hwnd(), nullptr);
    EXPECT_EQ(said.substr(0, said.find("Light: dark bulb")),
              "Caption: Vantorel -  7 attempts intercepted\nLight: bright bulb\n")
        << "the status ticks report what changed";
    EXPECT_EQ(said.substr(said.size() - 9), "Unloaded\n") << said;
    // The quit request the window's end posts ends a sweep's yield and is kept for the main loop.
    bool going = true;
    for (until = ::GetTickCount() + 3000; going && ::GetTickCount() < until;) going = pump.YieldToMessages();
    EXPECT_FALSE(going);
    EXPECT_FALSE(pump.PumpMessages()) << "stays quitting";
    MSG quit;
    EXPECT_TRUE(::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the message loop is told to end";
}

TEST(MainWindowWin32, FollowsTheMonitorsDpiWithEveryTextWholeAndTabWalksTheButtons) {
    win32::MainWindow window;
    ASSERT_TRUE(window.Create(::GetModuleHandleA(nullptr)));
    HWND hwnd = window.hwnd(), onOff = window.BtnOnOff().Handle();
    ::ShowWindow(hwnd, SW_SHOWNA);
    for (UINT dpi : {144u, 192u, 96u}) {
        const int d = static_cast<int>(dpi);
        RECT suggested = win32::SendDpiChange(hwnd, dpi, {9120, 4335}), now;
        ::GetWindowRect(hwnd, &now);
        EXPECT_TRUE(::EqualRect(&now, &suggested)) << dpi << ": the suggested rectangle taken";
        RECT switchRect = win32::ChildRect(onOff, hwnd);
        EXPECT_EQ(switchRect.bottom - switchRect.top, ::MulDiv(4095, d, 1440)) << dpi << ": laid out in twips";
        EXPECT_EQ(win32::FontHeight(window.BtnO(kBtnExit).hwnd()), -::MulDiv(825, d, 7200)) << dpi;
        EXPECT_EQ(win32::FontHeight(onOff), -std::lround(14.25 * d / 72)) << dpi << ": the switch";
        SIZE off{};
        {
            win32::WindowDc dc(onOff);
            win32::SelectGuard font(dc.get(), reinterpret_cast<HFONT>(::SendMessageA(onOff, WM_GETFONT, 0, 0)));
            ::GetTextExtentPoint32A(dc.get(), "OFF", 3, &off);
        }
        const auto& caption = window.BtnOnOffWindow().button().captionRect();
        EXPECT_EQ(caption.right - caption.left, off.cx) << dpi << ": the switch's caption laid out in that font";
        EXPECT_EQ(win32::IconWidth(reinterpret_cast<HICON>(::SendMessageA(hwnd, WM_GETICON, ICON_BIG, 0))),
                  ::MulDiv(32, d, 96))
            << dpi;
        EXPECT_EQ(win32::TextsCut(hwnd, dpi), "") << dpi;
    }

    // Tab, through the program's own handling of queued messages: the switch has the focus first;
    // Tab walks the panels' buttons, then the row, and round.
    ::ShowWindow(hwnd, SW_SHOW);
    ::SetForegroundWindow(hwnd);
    std::vector<HWND> focus;
    win32::Ticker user(60, [&] {
        focus.push_back(::GetFocus());
        if (focus.size() < 7) win32::Key(VK_TAB);
        return focus.size() == 7;
    });
    for (DWORD start = ::GetTickCount(); focus.size() < 7 && ::GetTickCount() - start < 5000;) {
        MSG msg;
        if (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) win32::DispatchQueuedMessage(msg);
        else ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    EXPECT_EQ(focus, (std::vector<HWND>{onOff, window.BtnO(kBtnOptions).hwnd(), window.BtnO(kBtnUpdates).hwnd(),
                                        window.BtnO(kBtnTray).hwnd(), window.BtnO(kBtnExit).hwnd(),
                                        window.BtnO(kBtnHelp).hwnd(), onOff}));
}


// Opens the tray menu as a right click on the icon does and, from inside its loop, notes its items
// (the default one marked "*"), chooses the `pick`-th command by the keyboard, and closes the first
// window titled `opens` (a modal one) once it shows. Returns the items.
std::vector<std::string> ChooseFromTrayMenu(HWND main, int pick, const char* opens = nullptr) {
    std::vector<std::string> items;
    bool chosen = false;
    win32::Ticker ticker(30, [&] {
        HWND menuWindow = ::FindWindowW(L"#32768", nullptr);
        if (!chosen && menuWindow != nullptr && ::IsWindowVisible(menuWindow)) {
            HMENU menu = reinterpret_cast<HMENU>(::SendMessageW(menuWindow, 0x01E1 /* MN_GETHMENU */, 0, 0));
            const UINT byDefault = ::GetMenuDefaultItem(menu, FALSE, 0);
            for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
                wchar_t text[64] = {};
                ::GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
                items.push_back(win32::Narrow(text) + (::GetMenuItemID(menu, i) == byDefault ? "*" : ""));
            }
            for (int i = 0; i < pick; ++i) win32::Key(VK_DOWN);
            win32::Key(VK_RETURN);
            chosen = true;
            return opens == nullptr;
        }
        HWND opened = opens != nullptr ? ::FindWindowA(nullptr, opens) : nullptr;
        if (chosen && opened != nullptr && ::IsWindowVisible(opened)) ::PostMessageA(opened, WM_CLOSE, 0, 0);
        return chosen && opened != nullptr;
    });
    ::SendMessageA(main, kTrayCallbackMessage, 1, kTrayRightButtonUp);
    return items;
}

TEST(MainWindowWin32, TheTrayMenuAndTheSystemMenuRunTheWindowsOwnCommands) {
    MSG stale;
    while (::PeekMessageA(&stale, nullptr, 0, 0, PM_REMOVE)) {}
    win32::MainWindow window;
    ASSERT_TRUE(window.Create(::GetModuleHandleA(nullptr)));
    HWND hwnd = window.hwnd();
    ProgramOnWindow real(window);
    window.SetVisible(true);
    ::SetForegroundWindow(hwnd);

    wchar_t text[64] = {};
    ::GetMenuStringW(::GetSystemMenu(hwnd, FALSE), win32::kSysCommandHistory, text, 64, MF_BYCOMMAND);
    EXPECT_EQ(win32::Narrow(text), "History\u2026");
    ::SendMessageA(hwnd, WM_SYSCOMMAND, win32::kSysCommandHistory, 0);
    ASSERT_NE(real.program.History(), nullptr) << "the system menu's History… opens the history window";
    real.program.History()->Destroy();

    EXPECT_EQ(ChooseFromTrayMenu(hwnd, 2),
              (std::vector<std::string>{"Open Vantorel*", "Turn protection ON", "History\u2026", "Options\u2026",
                                        "&Lists\u2026", "Check for updates\u2026", "", "Exit"}));
    EXPECT_EQ(std::make_pair(window.BtnOnOff().Value(), window.BtnOnOff().Caption()), std::make_pair(true, std::string("ON")));
    EXPECT_EQ(ChooseFromTrayMenu(hwnd, 2)[1], "Turn protection OFF");
    EXPECT_FALSE(window.BtnOnOff().Value());

    window.SetVisible(false);
    ChooseFromTrayMenu(hwnd, 1);
    EXPECT_TRUE(window.Visible()) << "Open Vantorel brings the hidden window back";
    ChooseFromTrayMenu(hwnd, 3);
    ASSERT_NE(real.program.History(), nullptr);
    char title[64] = {};
    ::GetWindowTextA(real.program.History()->live(), title, sizeof title);
    EXPECT_STREQ(title, "Vantorel - History");
    real.program.History()->Destroy();
    ChooseFromTrayMenu(hwnd, 4, "Options");
    ChooseFromTrayMenu(hwnd, 5, "Lists");
    ChooseFromTrayMenu(hwnd, 6, "Updates");
    EXPECT_NE(real.said.find("Options window: Options\nOptions window: Lists\nOptions window: Updates\n"),
              std::string::npos)
        << real.said;
    EXPECT_TRUE(::IsWindow(hwnd));
    ChooseFromTrayMenu(hwnd, 7);
    EXPECT_TRUE(real.program.form().Unloaded());
    EXPECT_FALSE(::IsWindow(hwnd)) << "Exit ends the program";
}

}  // namespace
}  // namespace vantorel
