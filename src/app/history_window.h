// "Vantorel - History" on Windows: a design window (app/design_window.h) with a filter box, a
// virtual report list view of common controls 6 (LVS_OWNERDATA: the rows stay in HistoryList and
// the view asks for the cells it shows, so 100,000 rows scroll at once), "Export..." through the
// standard save dialog, "Clear" after a Yes/No question, and Ctrl+C copying the selected rows.
// The window is modeless: the program keeps it and hands it each entry written while it is open.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "app/design_window.h"
#include "history/history_entry.h"
#include "platform/file_system.h"
#include "platform/win32/utf8.h"
#include "ui/history/history_list.h"

namespace vantorel::win32 {

// UTF-8 to UTF-16 and back.

// A standard control made by its Unicode class name, laid out in twips like the others.
class WideControl final : public DesignControl {
public:
    WideControl(HWND parent, const std::string& caption, const TwipsRect& rect, UINT dpi, HFONT font,
                const wchar_t* className, DWORD style, int id);
    void Relayout(UINT dpi, HFONT font) override { PlaceControl(hwnd_.get(), rect_, dpi, font); }
    HWND hwnd() const { return hwnd_.get(); }

private:
    UniqueHwnd hwnd_;
    TwipsRect rect_;
};

class HistoryWindow final : public DesignWindow {
public:
    static constexpr int kClientWidth = 12000, kClientHeight = 6600;

    // The log of `folder`, read through `files` once the window is made.
    HistoryWindow(platform::FileSystem& files, std::string folder);
    ~HistoryWindow() override { Destroy(); }

    // Creates the window, hidden, and loads the log into it. False (GetLastError set) without a display.
    bool Create(HINSTANCE instance);
    // Shows the window and brings it to the front.
    void Show();
    // An entry just written to the log.
    void Append(const HistoryEntry& entry);

    // What the controls do, as their events run them.
    void SetFilter(const std::string& text);
    void SortBy(int column);
    void CopySelection();
    // Writes the shown rows to `path`; false (and a message) when the file cannot be written.
    bool ExportTo(const std::wstring& path);
    void ExportClick();
    void ClearClick();

    HWND ListView() const { return list_ != nullptr ? list_->hwnd() : nullptr; }
    HWND FilterBox() const { return filter_ != nullptr ? filter_->hwnd() : nullptr; }
    const HistoryList& list() const { return history_; }

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDpiChanged(UINT dpi) override;
    // The view again after the rows changed: their count, no selection, the sort arrow.
    void ShowRows();
    void Tell(const std::string& text, UINT icon);

    platform::FileSystem& files_;
    std::string folder_;
    HistoryList history_;
    WideControl* filter_ = nullptr;
    WideControl* list_ = nullptr;
};

}  // namespace vantorel::win32
