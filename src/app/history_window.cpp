/*
 * Shows the connection history in a window with a filter box, a list and Export, Clear and Close
 * buttons, all laid out from twips. `Create` builds the controls, loads the log into `history_`
 * and calls `ShowRows`. Every change (a new entry, a filter, a sort, a clear) first goes to
 * `history_` and then to `ShowRows`, which gives the view only the new row count. The list view
 * then asks for each cell it draws through LVN_GETDISPINFOW in `OnMessage`, so the window never
 * keeps text of its own. `WideControl` makes the UTF-16 edit box and list view; each of them is
 * relaid like any control made through `Add`.
 */
#include "app/history_window.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cstring>
#include <utility>

#include "platform/win32/unique_handle.h"

namespace vantorel::win32 {

namespace {

constexpr const char* kClassName = "VantorelHistory";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr int kFilterId = 200, kListId = 201;

// The design, in twips.
constexpr TwipsRect kFilterLabelRect{120, 165, 900, 255};
constexpr TwipsRect kFilterRect{1020, 120, 4500, 345};
constexpr TwipsRect kExportRect{7440, 90, 1455, 405};
constexpr TwipsRect kClearRect{8985, 90, 1455, 405};
constexpr TwipsRect kCloseRect{10425, 90, 1455, 405};
constexpr TwipsRect kListRect{120, 600, 11760, 5880};
constexpr const wchar_t* kColumnTitles[kHistoryColumns] = {
    L"Time", L"Local address", L"Local port", L"Remote address", L"Remote port", L"Process id", L"Program", L"List"};
constexpr int kColumnTwips[kHistoryColumns] = {2100, 1425, 1000, 1500, 1050, 1000, 2550, 1050};

}  // namespace

WideControl::WideControl(HWND parent, const std::string& caption, const TwipsRect& rect, UINT dpi, HFONT font,
                         const wchar_t* className, DWORD style, int id)
    : rect_(rect) {
    // The twips rectangle becomes a pixel rectangle at the window's DPI, and the control is
    // created at that size directly, so it is never first shown at another size.
    RECT r = ToPixels(rect, dpi);
    hwnd_.reset(::CreateWindowExW(WS_EX_CLIENTEDGE, className, Widen(caption).c_str(),
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, r.left, r.top, r.right - r.left,
                                  r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                  reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr));
    // The font is set without a redraw (FALSE); the control is still being created, and its first
    // paint uses the font. No font leaves the control with the system's font.
    if (hwnd_ && font != nullptr) ::SendMessageW(hwnd_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

// The log is not read here: `Create` loads it once the window exists, so the first `ShowRows` has
// a list view to fill.
HistoryWindow::HistoryWindow(platform::FileSystem& files, std::string folder)
    : DesignWindow({kClassName, kHistoryTitle, kStyle, WS_EX_CONTROLPARENT, kClientWidth, kClientHeight}),
      files_(files),
      folder_(std::move(folder)) {}

bool HistoryWindow::Create(HINSTANCE instance) {
    // The list view class has to be registered before the `WC_LISTVIEWW` control below is created;
    // otherwise creating it fails.
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&classes);
    if (!CreateDesignWindow(instance, nullptr)) return false;
    HWND hwnd = hwnd_;
    // In the tab order: the filter, the list, the three buttons.
    Add<Win32Label>(hwnd, "&Filter:", kFilterLabelRect);
    // The Add order sets the tab order. The edit box and list view are created with their control
    // ids so that WM_COMMAND and WM_NOTIFY can tell them apart.
    filter_ = &Add<WideControl>(hwnd, "", kFilterRect, WC_EDITW, static_cast<DWORD>(ES_AUTOHSCROLL), kFilterId);
    list_ = &Add<WideControl>(hwnd, "", kListRect, WC_LISTVIEWW,
                              static_cast<DWORD>(LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS), kListId);
    auto& exportButton = Add<Win32Button>(hwnd, "&Export...", kExportRect);
    auto& clearButton = Add<Win32Button>(hwnd, "C&lear", kClearRect);
    auto& closeButton = Add<Win32Button>(hwnd, "&Close", kCloseRect);
    exportButton.Click = [this] { ExportClick(); };
    clearButton.Click = [this] { ClearClick(); };
    closeButton.Click = [this] { Destroy(); };

    HWND list = list_->hwnd();
    ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    for (int i = 0; i < kHistoryColumns; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        // Columns 2, 4 and 5 (local port, remote port, process id) hold numbers and are aligned
        // right; every other column is aligned left.
        column.fmt = (i == 2 || i == 4 || i == 5) ? LVCFMT_RIGHT : LVCFMT_LEFT;
        // A twip is 1/1440 inch, so the 2100-twip Time column is about 140 pixels wide at 96 DPI
        // and 210 at 144. `OnDpiChanged` sets the same widths again at each new DPI.
        column.cx = TwipsToPixels(kColumnTwips[i], Dpi());
        column.pszText = const_cast<wchar_t*>(kColumnTitles[i]);
        ::SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
    // Runs now that `list_` is set, so `OnDpiChanged` reaches the columns and every control gets
    // the font of the current DPI.
    ApplyDpi(Dpi());
    ::SendMessageA(hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);

    // `ShowRows` gives the empty list view the loaded row count; the view then asks for the cells
    // it shows.
    history_.Load(files_, folder_);
    ShowRows();
    return true;
}

void HistoryWindow::Show() {
    // Does nothing before the window exists and after it has been destroyed.
    if (live() == nullptr) return;
    // A minimized window is restored first, because SW_SHOW alone would leave it minimized.
    if (::IsIconic(hwnd_)) ::ShowWindow(hwnd_, SW_RESTORE);
    ::ShowWindow(hwnd_, SW_SHOW);
    ::SetForegroundWindow(hwnd_);
    ::SetFocus(ListView());
}

void HistoryWindow::OnDpiChanged(UINT dpi) {
    // Returns early while the list view does not exist yet, so a DPI layout before `Create` has
    // made it touches no columns.
    if (list_ == nullptr) return;
    for (int i = 0; i < kHistoryColumns; ++i)
        ::SendMessageW(list_->hwnd(), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(i), TwipsToPixels(kColumnTwips[i], dpi));
}

void HistoryWindow::Append(const HistoryEntry& entry) {
    history_.Append(entry);
    ShowRows();
}

void HistoryWindow::SetFilter(const std::string& text) {
    history_.SetFilter(text);
    ShowRows();
}

void HistoryWindow::SortBy(int column) {
    history_.SortBy(column);
    ShowRows();
}

void HistoryWindow::ShowRows() {
    if (list_ == nullptr) return;
    HWND list = list_->hwnd();
    // With `state` zero and only LVIS_SELECTED in the mask, item -1 clears the selection of every
    // row. Old selections are row indexes, and after a filter, sort, append or clear they would
    // point at other entries.
    LVITEMW none{};
    none.stateMask = LVIS_SELECTED;
    ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    ::SendMessageW(list, LVM_SETITEMCOUNT, history_.Rows(), LVSICF_NOINVALIDATEALL);
    ::InvalidateRect(list, nullptr, FALSE);
    // The header draws the sort arrow. The arrow flags are cleared on every column and set only on
    // the sort column: up when ascending, down otherwise.
    HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
    for (int i = 0; i < kHistoryColumns; ++i) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        ::SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (i == history_.SortColumn()) item.fmt |= history_.Ascending() ? HDF_SORTUP : HDF_SORTDOWN;
        ::SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
}

void HistoryWindow::CopySelection() {
    std::vector<std::size_t> rows;
    HWND list = ListView();
    // LVM_GETNEXTITEM from -1 returns the first selected row and, from each row, the next one
    // after it. The loop ends at -1, so `rows` lists the selected rows in view order.
    for (int i = -1; (i = static_cast<int>(::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(i),
                                                           LVNI_SELECTED))) >= 0;)
        rows.push_back(static_cast<std::size_t>(i));
    // Nothing selected leaves the clipboard as it was; it is not even opened.
    if (rows.empty()) return;
    const std::wstring text = Widen(history_.CopyText(rows));
    if (!::OpenClipboard(hwnd_)) return;
    ::EmptyClipboard();
    // The size counts the terminating null: copying "ab" takes (2 + 1) × 2 = 6 bytes.
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(::GlobalLock(memory), text.c_str(), bytes);
        ::GlobalUnlock(memory);
        if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr) ::GlobalFree(memory);  // else the system owns it
    }
    ::CloseClipboard();
}

void HistoryWindow::Tell(const std::string& text, UINT icon) {
    ::MessageBoxW(hwnd_, Widen(text).c_str(), Widen(kHistoryTitle).c_str(), MB_OK | icon);
}

// The CSV is built before the file is opened. CREATE_ALWAYS replaces any file already at `path`,
// and share mode 0 keeps the file from other processes while it is written.
bool HistoryWindow::ExportTo(const std::wstring& path) {
    const std::string csv = history_.ExportCsv();
    UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    // Success needs all three: the file opened, WriteFile succeeded, and every byte of the CSV was
    // written. The error code comes from whichever call failed last.
    bool ok = file.get() != INVALID_HANDLE_VALUE &&
              ::WriteFile(file.get(), csv.data(), static_cast<DWORD>(csv.size()), &written, nullptr) &&
              written == csv.size();
    if (!ok)
        Tell("The history could not be written to " + Narrow(path) + " (CreateFileW/WriteFile, error " +
                 std::to_string(::GetLastError()) + ").",
             MB_ICONEXCLAMATION);
    return ok;
}

void HistoryWindow::ExportClick() {
    // The buffer starts with the suggested name and receives the chosen path. It has room for
    // MAX_PATH * 4 characters, the same count given in `nMaxFile`.
    wchar_t path[MAX_PATH * 4] = L"history.csv";
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = hwnd_;
    // Each filter is a description and a pattern, each ended by a null; the literal's own null
    // ends the list.
    dialog.lpstrFilter = L"CSV files (*.csv)\0*.csv\0All files (*.*)\0*.*\0";
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH * 4;
    // `lpstrDefExt` adds ".csv" to a name typed without an extension, and OFN_NOCHANGEDIR keeps
    // the program's current directory unchanged. A cancelled dialog writes nothing.
    dialog.lpstrDefExt = L"csv";
    dialog.lpstrTitle = L"Export the history";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (::GetSaveFileNameW(&dialog)) ExportTo(path);
}

void HistoryWindow::ClearClick() {
    // MB_DEFBUTTON2 makes No the default button, so a stray Enter keeps the history. Any answer
    // but Yes leaves the history untouched.
    if (::MessageBoxW(hwnd_, Widen(kClearQuestion).c_str(), Widen(kHistoryTitle).c_str(),
                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    platform::FileError error;
    if (!history_.Clear(files_, folder_, error)) Tell("The history could not be cleared: " + error.description, MB_ICONEXCLAMATION);
    // The view is refreshed whether or not the clear succeeded.
    ShowRows();
}

LRESULT HistoryWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NOTIFYFORMAT: return NFR_UNICODE;  // the list view's notifications in UTF-16
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            // Notifications from any window but the list view go on to DefWindowProc.
            if (list_ == nullptr || header->hwndFrom != list_->hwnd()) break;
            if (header->code == LVN_GETDISPINFOW) {
                auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
                const auto row = static_cast<std::size_t>(info->item.iItem);
                // Only text requests are answered, only for rows that exist, and only into a
                // buffer with room. `lstrcpynW` cuts a long cell to `cchTextMax - 1` characters
                // and ends it with a null.
                if ((info->item.mask & LVIF_TEXT) != 0 && row < history_.Rows() && info->item.cchTextMax > 0) {
                    const std::wstring text = Widen(history_.Cell(row, info->item.iSubItem));
                    ::lstrcpynW(info->item.pszText, text.c_str(), info->item.cchTextMax);
                }
                return 0;
            }
            if (header->code == LVN_COLUMNCLICK) {
                // `iSubItem` is the index of the clicked column; `HistoryList::SortBy` sets the
                // new order, and `ShowRows` then moves the sort arrow to that column.
                SortBy(reinterpret_cast<NMLISTVIEW*>(lParam)->iSubItem);
                return 0;
            }
            // A negative GetKeyState means Ctrl is held down. With Ctrl down, only C and A do
            // anything, but every key returns 0.
            if (header->code == LVN_KEYDOWN && ::GetKeyState(VK_CONTROL) < 0) {
                const WORD key = reinterpret_cast<NMLVKEYDOWN*>(lParam)->wVKey;
                if (key == 'C') CopySelection();
                if (key == 'A') {
                    LVITEMW all{};
                    all.state = all.stateMask = LVIS_SELECTED;
                    ::SendMessageW(list_->hwnd(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&all));
                }
                return 0;
            }
            break;
        }
        case WM_COMMAND:
            // The buttons' clicks are routed first; only the edit box and Esc are handled below.
            if (RouteCommand(wParam, lParam)) return 0;
            if (LOWORD(wParam) == kFilterId && HIWORD(wParam) == EN_CHANGE) {
                // The buffer holds the text and its null. It is then cut to the count
                // GetWindowTextW copied, so the string keeps no trailing nulls. Each edit filters
                // the rows again.
                const int length = ::GetWindowTextLengthW(FilterBox());
                std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
                text.resize(static_cast<std::size_t>(::GetWindowTextW(FilterBox(), text.data(), length + 1)));
                SetFilter(Narrow(text));
                return 0;
            }
            if (LOWORD(wParam) == IDCANCEL) {  // Esc
                Destroy();
                return 0;
            }
            break;
        default: break;
    }
    return ::DefWindowProcA(hwnd_, message, wParam, lParam);
}

}  // namespace vantorel::win32
