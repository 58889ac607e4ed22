// vantorel.exe: one set of platform objects, the main window FrmMain and the program's wiring
// around it, start-up of the guard on it, then the message loop.
//
// The program refuses to run twice, brings the guard up in its stored state, sweeps the connection
// table every 55 ms while the guard is on, shows its state as the window's icon (a steady padlock
// while on, a blinking bulb while off) and keeps its icon in the notification area.
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/main_window.h"
#include "app/program.h"
#include "platform/win32/connection_table_win32.h"
#include "platform/win32/file_system_win32.h"
#include "platform/win32/http_transfer_win32.h"
#include "platform/win32/processes_win32.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/shell_win32.h"
#include "platform/win32/signature_check_win32.h"
#include "platform/win32/task_scheduler_win32.h"

namespace {

// The shell, saying on standard output what it opens and shows.
class ReportingShell final : public vantorel::win32::Win32Shell {
public:
    std::string OpenAsDesktopUser(const std::string& file) override {
        std::string failure = Win32Shell::OpenAsDesktopUser(file);
        vantorel::win32::WriteStdout("Open: " + file + (failure.empty() ? "" : " (" + failure + ")") + "\n");
        return failure;
    }
    void ShowMessage(vantorel::platform::WindowHandle owner, const std::string& text, const std::string& title,
                     std::uint32_t style) override {
        vantorel::win32::WriteStdout(title + ": " + text + "\n");
        Win32Shell::ShowMessage(owner, text, title, style);
    }
};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    using namespace vantorel;
    win32::Win32Instance previous;
    // Initialisation: another instance running ends this one at once, before any window exists.
    if (previous.PreviousInstance()) return 0;

    win32::Win32Registry registry;
    win32::Win32FileSystem files;
    win32::Win32ConnectionTable table;
    win32::Win32NotifyArea tray;
    win32::Win32WindowManager windows;
    win32::Win32MessagePump pump;
    ReportingShell shell;
    win32::Win32TaskScheduler scheduler;
    win32::WinInetTransfer inet(pump), transfer1(pump), transfer2(pump), transfer3(pump), lists(pump);
    win32::Win32SignatureCheck signatures;
    win32::Win32Processes processes;
    win32::MainWindow window;

    if (!window.Create(instance)) {
        char line[128];
        std::snprintf(line, sizeof line,
                      "Vantorel: the main window could not be created (CreateWindowExA, error %lu).\n",
                      ::GetLastError());
        win32::WriteStdout(line);
        return 1;
    }

    win32::Program program(win32::ProgramPlatform{registry, files, table, windows, pump, previous, tray, shell,
                                                  scheduler, inet, transfer1, transfer2, transfer3, lists, signatures,
                                                  processes},
                           window, win32::ProgramFolder(), win32::ProgramDataFolder() + "\\Vantorel");
    program.Start();

    MSG message;
    while (::GetMessageA(&message, nullptr, 0, 0) > 0) win32::DispatchQueuedMessage(message);
    return static_cast<int>(message.wParam);
}
