// vtprobe.exe: reads windows for the end-to-end tests, from inside the same Wine desktop as the
// program under test (inside a Wine desktop the program's windows are not X windows, so X tools
// cannot read them). The desktop is the one named by VTPROBE_DESKTOP, "vt" by default.
//
//   vtprobe windows                 every top-level window of other processes:
//                                   hwnd \t class \t caption \t visible \t enabled \t topmost \t left top right bottom
//   vtprobe controls HWND           the child windows of HWND, same columns, screen coordinates
//   vtprobe post HWND MSG WPARAM LPARAM
//                                   posts a message (numbers in decimal or 0x hex)
//   vtprobe run "COMMAND LINE"      runs a program in the desktop, waits for it and exits with its code
//   vtprobe hold NAME MS            holds the named mutex NAME for MS milliseconds ("held" once it does)
//   vtprobe record FILE ARG         a stand-in web browser: writes ARG and the name of the program
//                                   that started it to FILE
//   vtprobe cells HWND ROW COLUMNS  the texts of a list view's row (another process's), tab-separated
//   vtprobe keyboard HWND           where the keyboard of HWND's thread stands:
//                                   foreground \t active \t focus \t in a menu loop (1/0)
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/unique_handle.h"

namespace {

void Print(HWND hwnd) {
    char caption[512] = {0};
    char className[256] = {0};
    ::GetWindowTextA(hwnd, caption, sizeof caption);
    for (char& c : caption)  // one line per window: a message box's line breaks read as blanks
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    ::GetClassNameA(hwnd, className, sizeof className);
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    const bool topmost = (::GetWindowLongPtrA(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    std::printf("%lld\t%s\t%s\t%d\t%d\t%d\t%ld %ld %ld %ld\n", static_cast<long long>(reinterpret_cast<INT_PTR>(hwnd)),
                className, caption, ::IsWindowVisible(hwnd) ? 1 : 0, ::IsWindowEnabled(hwnd) ? 1 : 0, topmost ? 1 : 0,
                r.left, r.top, r.right, r.bottom);
}

BOOL CALLBACK EachTopLevel(HWND hwnd, LPARAM) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if (pid != ::GetCurrentProcessId()) Print(hwnd);
    return TRUE;
}

BOOL CALLBACK EachChild(HWND hwnd, LPARAM) {
    Print(hwnd);
    return TRUE;
}

// The executable name of the process that started this one.
std::string ParentName() {
    vantorel::win32::UniqueKernelHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    DWORD parent = 0;
    for (BOOL more = ::Process32First(snapshot.get(), &entry); more; more = ::Process32Next(snapshot.get(), &entry))
        if (entry.th32ProcessID == ::GetCurrentProcessId()) parent = entry.th32ParentProcessID;
    for (BOOL more = ::Process32First(snapshot.get(), &entry); more; more = ::Process32Next(snapshot.get(), &entry))
        if (entry.th32ProcessID == parent) return entry.szExeFile;
    return "?";
}

HWND ToHwnd(const char* text) { return reinterpret_cast<HWND>(static_cast<INT_PTR>(std::strtoll(text, nullptr, 0))); }

}  // namespace

int main(int argc, char** argv) {
    // Work in the program's Wine desktop (named by VTPROBE_DESKTOP, "vt" by default).
    const char* desktopName = std::getenv("VTPROBE_DESKTOP");
    HDESK desktop = ::OpenDesktopA(desktopName != nullptr ? desktopName : "vt", 0, FALSE, GENERIC_ALL);
    if (desktop != nullptr) ::SetThreadDesktop(desktop);

    std::string command = argc > 1 ? argv[1] : "";
    if (command == "windows") {
        ::EnumWindows(EachTopLevel, 0);
    } else if (command == "controls" && argc > 2) {
        ::EnumChildWindows(ToHwnd(argv[2]), EachChild, 0);
    } else if (command == "post" && argc > 5) {
        UINT message = static_cast<UINT>(std::strtoul(argv[3], nullptr, 0));
        WPARAM wParam = static_cast<WPARAM>(std::strtoull(argv[4], nullptr, 0));
        LPARAM lParam = static_cast<LPARAM>(std::strtoll(argv[5], nullptr, 0));
        return ::PostMessageA(ToHwnd(argv[2]), message, wParam, lParam) ? 0 : 1;
    } else if (command == "cells" && argc > 4) {
        // The list view fills an LVITEMW and its text buffer in its own process.
        HWND list = ToHwnd(argv[2]);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(list, &pid);
        vantorel::win32::UniqueKernelHandle process(
            ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid));
        constexpr SIZE_T kChars = 1024;
        auto* remote = static_cast<char*>(
            ::VirtualAllocEx(process.get(), nullptr, sizeof(LVITEMW) + kChars * 2, MEM_COMMIT, PAGE_READWRITE));
        if (remote == nullptr) return 1;
        for (int column = 0; column < std::atoi(argv[4]); ++column) {
            LVITEMW item{};
            item.iSubItem = column;
            item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
            item.cchTextMax = kChars;
            ::WriteProcessMemory(process.get(), remote, &item, sizeof item, nullptr);
            ::SendMessageW(list, LVM_GETITEMTEXTW, std::strtoull(argv[3], nullptr, 0), reinterpret_cast<LPARAM>(remote));
            wchar_t text[kChars] = {};
            ::ReadProcessMemory(process.get(), remote + sizeof(LVITEMW), text, sizeof text - 2, nullptr);
            char utf8[kChars * 3] = {};
            ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
            std::printf("%s%s", column > 0 ? "\t" : "", utf8);
        }
        std::printf("\n");
        ::VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
    } else if (command == "run" && argc > 2) {
        std::string line = argv[2];
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        std::string name = desktopName != nullptr ? desktopName : "vt";
        startup.lpDesktop = name.data();
        PROCESS_INFORMATION process{};
        if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
            std::fprintf(stderr, "vtprobe: cannot run %s (error %lu)\n", line.c_str(), ::GetLastError());
            return 127;
        }
        vantorel::win32::UniqueKernelHandle thread(process.hThread), child(process.hProcess);
        ::WaitForSingleObject(child.get(), INFINITE);
        DWORD code = 0;
        ::GetExitCodeProcess(child.get(), &code);
        return static_cast<int>(code);
    } else if (command == "keyboard" && argc > 2) {
        GUITHREADINFO gui{};
        gui.cbSize = sizeof gui;
        ::GetGUIThreadInfo(::GetWindowThreadProcessId(ToHwnd(argv[2]), nullptr), &gui);
        auto number = [](HWND hwnd) { return static_cast<long long>(reinterpret_cast<INT_PTR>(hwnd)); };
        std::printf("%lld\t%lld\t%lld\t%d\n", number(::GetForegroundWindow()), number(gui.hwndActive),
                    number(gui.hwndFocus), (gui.flags & GUI_INMENUMODE) != 0 ? 1 : 0);
    } else if (command == "hold" && argc > 3) {
        vantorel::win32::UniqueKernelHandle mutex(::CreateMutexA(nullptr, FALSE, argv[2]));
        std::printf("held\n");
        std::fflush(stdout);
        ::Sleep(static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)));
    } else if (command == "record" && argc > 3) {
        std::string line = std::string(argv[3]) + "\n" + ParentName() + "\n";
        FILE* out = std::fopen(argv[2], "wb");
        if (out == nullptr) return 1;
        std::fputs(line.c_str(), out);
        std::fclose(out);
    } else {
        std::fprintf(stderr,
                     "usage: vtprobe windows | controls HWND | post HWND MSG WPARAM LPARAM | "
                     "run \"COMMAND LINE\" | hold NAME MS | record FILE ARG\n");
        return 2;
    }
    std::fflush(stdout);
    return 0;
}
