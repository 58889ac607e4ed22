// The history window under Wine: the real list view of common controls 6 over a log of a few
// hundred entries written to a scratch folder, read back through the view's own cell requests.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/history_window.h"
#include "platform/win32/file_system_win32.h"
#include "platform/win32/shell_win32.h"
#include "win32/ui_input.h"

namespace vantorel {
namespace {

// Entry i is stamped i seconds after 10:00, so a larger i is newer, and column 5 shows i itself.
// Every third entry names Alpha.exe, which is 100 of 300. Remote ports are i*37 mod 1000 + 1, so
// they lie between 1 and 1000.
HistoryEntry Entry(int i) {
    char time[32];
    std::snprintf(time, sizeof time, "2026-12-07T1%d:%02d:%02dZ", i / 3600, i / 60 % 60, i % 60);
    return {time,  "10.0.0.2", static_cast<std::uint16_t>(50000 + i), "192.0.2." + std::to_string(i % 250),
            static_cast<std::uint16_t>(i * 37 % 1000 + 1), static_cast<std::uint32_t>(i),
            i % 3 == 0 ? "C:\\Apps\\Alpha.exe" : "C:\\Apps\\beta.exe", "sw2.def"};
}

// The buffer starts zeroed, so a cell the view does not fill reads as empty; LVM_GETITEMTEXTW
// copies at most 259 characters plus the terminator.
std::wstring Text(HWND list, int row, int column) {
    wchar_t text[260] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 260;
    ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

// Dispatches every queued message for about ms milliseconds, sleeping 5 ms between sweeps, so the
// synthesized click and keys are handled before the checks read the view.
void Pump(DWORD ms) {
    for (DWORD until = ::GetTickCount() + ms; ::GetTickCount() < until; ::Sleep(5)) {
        MSG message;
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) win32::DispatchQueuedMessage(message);
    }
}

TEST(HistoryWindowWin32, ShowsTheLogNewestFirstSortsFiltersCopiesAndGrows) {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "vt-history-window";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    {
        // The 200 oldest entries go to the previous file and the last 100 to the current one, so
        // 300 rows are shown only if both files are read.
        std::ofstream previous(folder + "\\history.1.csv", std::ios::binary), current(folder + "\\history.csv", std::ios::binary);
        previous << kHistoryHeader << "\r\n";
        current << kHistoryHeader << "\r\n";
        for (int i = 0; i < 300; ++i) (i < 200 ? previous : current) << HistoryCsvLine(Entry(i));
    }
    win32::Win32FileSystem files;
    win32::HistoryWindow window(files, folder);
    ASSERT_TRUE(window.Create(::GetModuleHandleA(nullptr))) << "no display? error " << ::GetLastError();
    window.Show();
    HWND list = window.ListView();
    EXPECT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 300);
    EXPECT_EQ(Text(list, 0, 5) + L" " + Text(list, 299, 5), L"299 0") << "newest first, both files";

    // A click on "Remote port": numbers in ascending order, not texts.
    HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
    RECT column;
    ::SendMessageW(header, HDM_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&column));
    ::MapWindowPoints(header, nullptr, reinterpret_cast<POINT*>(&column), 2);
    // The header item's rectangle, mapped to screen coordinates, gives the point at its centre for
    // the pointer.
    win32::Pointer((column.left + column.right) / 2, (column.top + column.bottom) / 2, true);
    Pump(300);
    // Ports run from 1 to 1000, so starting at 0 never fails the first row; sorted as text, 100
    // would come before 2 and fail here.
    int last = 0;
    for (int row = 0; row < 300; ++row) {
        const int port = std::stoi(Text(list, row, 4));
        ASSERT_LE(last, port) << "row " << row;
        last = port;
    }

    // The filter matches any field, whatever the case; an entry written now joins the rows it matches.
    ::SetWindowTextW(window.FilterBox(), L"ALPHA");
    // Only entries whose i is divisible by 3 name Alpha.exe, so the upper-case filter must match
    // the lower-case path and leave 100 rows.
    EXPECT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 100);
    // Entry 300 names Alpha.exe and entry 301 names beta.exe, so only the first joins the filtered
    // rows, which makes 101.
    window.Append(Entry(300));
    window.Append(Entry(301));
    EXPECT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 101);

    // Ctrl+C on the list copies the selected rows as tab-separated lines.
    LVITEMW selected{};
    selected.state = selected.stateMask = LVIS_SELECTED;
    ::SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&selected));
    ::SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&selected));
    ::SetFocus(list);
    INPUT keys[4] = {};
    const WORD vk[4] = {VK_CONTROL, 'C', 'C', VK_CONTROL};
    // The four keys go Control down, C down, C up, Control up; only the last two carry
    // KEYEVENTF_KEYUP.
    for (int i = 0; i < 4; ++i) keys[i] = {INPUT_KEYBOARD, {.ki = {vk[i], 0, i >= 2 ? KEYEVENTF_KEYUP : 0u, 0, 0}}};
    ::SendInput(4, keys, sizeof(INPUT));
    Pump(300);
    std::wstring copied;
    if (::OpenClipboard(nullptr)) {
        if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
            copied = static_cast<const wchar_t*>(::GlobalLock(data));
            ::GlobalUnlock(data);
        }
        ::CloseClipboard();
    }
    // The expected text is built from the same cells the view shows, with columns joined by tabs
    // and each row ending in \r\n.
    std::wstring expected;
    for (int row = 0; row < 2; ++row)
        for (int c = 0; c < kHistoryColumns; ++c) expected += Text(list, row, c) + (c + 1 < kHistoryColumns ? L"\t" : L"\r\n");
    EXPECT_EQ(copied, expected);
    EXPECT_NE(copied.find(L"\tC:\\Apps\\Alpha.exe\tsw2.def\r\n"), std::wstring::npos) << win32::Narrow(copied);

    // Export writes the shown rows with the header.
    const std::string exported = folder + "\\exported.csv";
    ASSERT_TRUE(window.ExportTo(win32::Widen(exported)));
    const std::string csv = win32::ReadFile(exported);
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")), kHistoryHeader);
    // The header line plus the 101 rows left by the filter give 102 line ends, so rows hidden by
    // the filter are not exported.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 102);
}

}  // namespace
}  // namespace vantorel
