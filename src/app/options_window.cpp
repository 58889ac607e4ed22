/*
 * Builds and runs the Options dialog as a design window. It has three frames: an "Options" frame
 * with three check boxes, an "Updates" frame with a hint, a check button, two status labels and a
 * hidden progress picture box, and, only when subscriptions are supplied, a range-lists frame with
 * a list view, an address box and action buttons. The constructor creates every control and hands
 * the standard ones to FrmOptions, which drives the dialog logic and calls back into this window
 * for message boxes, progress and list display. Those callbacks do nothing once live() returns no
 * window. Destroying the window cancels any update or list work still running.
 */
#include "app/options_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>

#include "platform/win32/file_system_win32.h"
#include "platform/win32/gdi_objects.h"
#include "platform/win32/system_message.h"
#include "platform/win32/utf8.h"
#include "settings/settings.h"
#include "ui/options/draw_progress.h"
#include "version.h"

namespace vantorel::win32 {

namespace {

// Window class names; the picture class is registered with PictureProc each time the constructor
// runs.
constexpr const char* kOptionsClass = "VantorelOptions";
constexpr const char* kPictureClass = "VantorelPictureBox";

// Layout in twips.
constexpr TwipsRect kFrameRect{120, 120, 6375, 2295};
// The three check boxes stack at 480-twip steps (420, 900, 1380) inside the Options frame.
constexpr TwipsRect kBoxRects[3] = {{240, 420, 5900, 300}, {240, 900, 5900, 300}, {240, 1380, 5900, 300}};
constexpr TwipsRect kHintRect{240, 420, 3000, 255};
constexpr TwipsRect kUpdateRect{3360, 330, 2775, 435};
constexpr TwipsRect kLabelRects[2] = {{240, 960, 5895, 255}, {240, 1320, 5895, 255}};
constexpr TwipsRect kProgressRect{240, 1800, 5895, 255};
constexpr TwipsRect kCloseRect{4440, 2520, 2055, 495};
// The plain dialog size; the Options and Updates frames share kFrameRect and only one of them is
// visible.
constexpr int kClientWidth = 6615, kClientHeight = 3135;
// The lists frame: a window of its own size.
constexpr int kListsClientWidth = 12600, kListsClientHeight = 6360;
constexpr TwipsRect kListsFrameRect{120, 120, 12360, 5475};
constexpr TwipsRect kListViewRect{240, 330, 11880, 2850};
constexpr TwipsRect kTotalsRect{240, 3270, 11880, 255};
constexpr TwipsRect kNoteRect{240, 3585, 11880, 480};
constexpr TwipsRect kUrlLabelRect{240, 4245, 1300, 255};
constexpr TwipsRect kUrlRect{1560, 4185, 6500, 345};
constexpr TwipsRect kAddUrlRect{8160, 4155, 1755, 405};
constexpr TwipsRect kAddFileRect{10020, 4155, 2100, 405};
constexpr TwipsRect kListButtonRects[4] = {
    {240, 4785, 1500, 405}, {1860, 4785, 1500, 405}, {3480, 4785, 1500, 405}, {5100, 4785, 1995, 405}};
constexpr TwipsRect kListsCloseRect{10425, 5745, 2055, 495};
// Sum of the widths: 1700+2700+850+1150+2150+3200 = 11750 twips, which fits inside the 11880-twip
// list view.
constexpr int kListColumnTwips[kListColumns] = {1700, 2700, 850, 1150, 2150, 3200};
constexpr int kListViewId = 301, kUrlBoxId = 302;
// A captioned popup with a system menu that clips its children, so frames and controls are not
// overdrawn.
constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU | WS_POPUP | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

}  // namespace

// The folder and version that the update check compares against.
UpdateTarget InstalledProgram() { return {ProgramFolder(), {kVersionMajor, kVersionMinor}}; }

// Takes this module's file name, keeps only its base name without the extension, and rebuilds it
// under ProgramFolder(). For example C:\Temp\Vantorel.EXE becomes ProgramFolder()+"\Vantorel.exe".
// Dots in folder names do not matter because only the part after the last slash is searched.
std::string AutostartPath() {
    char module[MAX_PATH * 4] = {0};
    ::GetModuleFileNameA(nullptr, module, sizeof module);
    std::string path = module;
    std::size_t slash = path.find_last_of("\\/");
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = base.find_last_of('.');
    if (dot != std::string::npos) base.erase(dot);
    return ProgramFolder() + "\\" + base + ".exe";
}

// The window lives on the stack: ShowModal returns when the dialog ends, and the destructor then
// destroys it.
void ShowOptionsModal(HWND owner, int frameIndex, const OptionsServices& services) {
    OptionsWindow window(owner, frameIndex, services, AutostartPath());
    window.ShowModal();
}

// The larger lists layout is chosen only when frame 2 is asked for and subscriptions exist. This
// is the same test that, failing, falls back to frame 0 below.
OptionsWindow::OptionsWindow(HWND owner, int frameIndex, const OptionsServices& services,
                             const std::string& executablePath, const UpdateTarget& target)
    : DesignWindow({kOptionsClass, "Options", kStyle, kExStyle,
                    frameIndex == 2 && services.subscriptions != nullptr ? kListsClientWidth : kClientWidth,
                    frameIndex == 2 && services.subscriptions != nullptr ? kListsClientHeight : kClientHeight}) {
    if (frameIndex == 2 && services.subscriptions == nullptr) frameIndex = 0;
    HINSTANCE instance = ::GetModuleHandleA(nullptr);
    RegisterWindowClass(instance, kPictureClass, PictureProc);
    // If creation fails the constructor returns with every control pointer null. The live() checks
    // in the callbacks rely on this.
    if (!CreateDesignWindow(instance, owner)) return;

    const UINT dpi = Dpi();
    // Centres over the owner when it is visible, otherwise over the primary screen. For example,
    // an owner spanning x 100..900 and a dialog 500 pixels wide gives left = (100+900-500)/2 =
    // 250.
    RECT ownerRect{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    if (owner != nullptr && ::IsWindowVisible(owner)) ::GetWindowRect(owner, &ownerRect);
    const int width = OuterSize(dpi).cx, height = OuterSize(dpi).cy;
    ::SetWindowPos(hwnd_, nullptr, (ownerRect.left + ownerRect.right - width) / 2,
                   (ownerRect.top + ownerRect.bottom - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

    // Only the frame at frameIndex is created visible; frame 2 exists only for the lists layout.
    frames_[0] = &Add<Win32Frame>(hwnd_, "Options", kFrameRect, frameIndex == 0);
    frames_[1] = &Add<Win32Frame>(hwnd_, "Updates", kFrameRect, frameIndex == 1);
    if (frameIndex == 2) frames_[2] = &Add<Win32Frame>(hwnd_, kListsTitle, kListsFrameRect, true);
    const char* boxCaptions[3] = {"Boot when Windows boots", "Start minimized to system tray",
                                  "Disable script debugging in Interent Explorer"};
    for (int i = 0; i < 3; ++i) boxes_[i] = &Add<Win32CheckBox>(frames_[0]->hwnd(), boxCaptions[i], kBoxRects[i]);
    hint_ = &Add<Win32Label>(frames_[1]->hwnd(), "Click to check for updates ->", kHintRect);
    update_ = &Add<Win32Button>(frames_[1]->hwnd(), "&Check for Updates", kUpdateRect);
    labels_[0] = &Add<Win32Label>(frames_[1]->hwnd(), "Definitions Updates:", kLabelRects[0]);
    labels_[1] = &Add<Win32Label>(frames_[1]->hwnd(), "Program Updates:", kLabelRects[1]);
    // pb: a sunken white box whose inside shows the picture box's image.
    RECT pb = ToPixels(kProgressRect, dpi);
    // Created without WS_VISIBLE; it appears only when ShowPb is called.
    pbWindow_.reset(::CreateWindowExA(WS_EX_CLIENTEDGE, kPictureClass, "", WS_CHILD, pb.left, pb.top,
                                      pb.right - pb.left, pb.bottom - pb.top, frames_[1]->hwnd(), nullptr, instance,
                                      nullptr));
    // Run after the box exists, so the image can take the box's client size.
    MakePicture();
    if (frameIndex == 2) MakeListsFrame(frames_[2]->hwnd(), *services.subscriptions);
    // The Close button sits at the lists layout's corner or at the plain dialog's.
    close_ = &Add<Win32Button>(hwnd_, "&Close", frameIndex == 2 ? kListsCloseRect : kCloseRect);
    if (frameIndex == 1) ::SetWindowTextA(hwnd_, "Updates");
    if (frameIndex == 2) ::SetWindowTextA(hwnd_, kListsTitle);
    // Focus rectangles and access-key underlines shown from the start, not only after a key press.
    ::SendMessageA(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);

    // FrmOptions sees only the Options and Updates controls; the lists frame is driven by
    // ListsFrame instead.
    controls_.F = {frames_[0], frames_[1]};
    controls_.Box = {boxes_[0], boxes_[1], boxes_[2]};
    controls_.BtnCancel = close_;
    controls_.BtnUpdate = update_;
    controls_.L = {labels_[0], labels_[1]};
    // The form closes the dialog through Destroy() and reports text through a message box that is
    // skipped once the window is gone.
    form_ = std::make_unique<FrmOptions>(
        services, controls_, *this, target, executablePath,
        [this] { Destroy(); },
        [this](const std::string& text) {
            if (live() != nullptr) ::MessageBoxA(hwnd_, text.c_str(), "Options", MB_OK | MB_ICONEXCLAMATION);
        });
    // Runs only after every control exists, since the form reads and sets them.
    form_->Form_Load();
}

void OptionsWindow::MakeListsFrame(HWND frame, ListSubscriptions& subscriptions) {
    // The list view class must be registered before the WC_LISTVIEWW control is created.
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&classes);
    subscriptions_ = &subscriptions;
    // In the tab order: the list, the address box (Alt+W from its label), then the buttons.
    listView_ = &Add<WideControl>(frame, "", kListViewRect, WC_LISTVIEWW,
                                  static_cast<DWORD>(LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS), kListViewId);
    HWND list = listView_->hwnd();
    ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    for (int i = 0; i < kListColumns; ++i) {
        std::wstring title = Widen(kListColumnTitles[i]);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_FMT;
        // Columns 2 and 3 are right-aligned; every other column is left-aligned.
        column.fmt = (i == 2 || i == 3) ? LVCFMT_RIGHT : LVCFMT_LEFT;
        column.pszText = title.data();
        ::SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
    // Widths are set once the columns exist; OnDpiChanged sets them again at the new DPI.
    SetColumnWidths(Dpi());
    totals_ = &Add<Win32Label>(frame, "", kTotalsRect);
    Add<Win32Label>(frame, kListsNote, kNoteRect);
    Add<Win32Label>(frame, "&Web address:", kUrlLabelRect);
    urlBox_ = &Add<WideControl>(frame, "", kUrlRect, WC_EDITW, static_cast<DWORD>(ES_AUTOHSCROLL), kUrlBoxId);
    addUrl_ = &Add<Win32Button>(frame, "&Add URL", kAddUrlRect);
    auto& addFile = Add<Win32Button>(frame, "Add &File...", kAddFileRect);
    auto& remove = Add<Win32Button>(frame, "&Remove", kListButtonRects[0]);
    auto& enable = Add<Win32Button>(frame, "&Enable", kListButtonRects[1]);
    auto& disable = Add<Win32Button>(frame, "&Disable", kListButtonRects[2]);
    auto& update = Add<Win32Button>(frame, "&Update Now", kListButtonRects[3]);

    // Created before the button handlers below, which capture this and reach lists_ only when
    // clicked.
    lists_ = std::make_unique<ListsFrame>(subscriptions.Lists(), subscriptions, *this);
    addUrl_->Click = [this] {
        // The buffer holds length+1 characters for the terminator and is then cut to the count
        // actually copied. For example, length 10 gives an 11-character buffer, GetWindowTextW
        // returns 10, and the string is resized to 10.
        const int length = ::GetWindowTextLengthW(urlBox_->hwnd());
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        text.resize(static_cast<std::size_t>(::GetWindowTextW(urlBox_->hwnd(), text.data(), length + 1)));
        // The box is cleared only when AddUrl succeeds and the window still exists.
        if (lists_->AddUrl(Narrow(text)) && live() != nullptr) ::SetWindowTextW(urlBox_->hwnd(), L"");
    };
    addFile.Click = [this] { AddFileClick(); };
    // With no row selected, SelectedList gives "", and ListsFrame receives that empty name.
    remove.Click = [this] { lists_->Remove(SelectedList()); };
    enable.Click = [this] { lists_->SetEnabled(SelectedList(), true); };
    disable.Click = [this] { lists_->SetEnabled(SelectedList(), false); };
    update.Click = [this] { lists_->UpdateNow(SelectedList()); };
}

void OptionsWindow::SetColumnWidths(UINT dpi) {
    for (int i = 0; i < kListColumns; ++i)
        ::SendMessageW(listView_->hwnd(), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(i),
                       TwipsToPixels(kListColumnTwips[i], dpi));
}

// Returns the first-column text of the first selected row, up to 511 characters, or "" when there
// is no list view or no selection.
std::string OptionsWindow::SelectedList() const {
    if (listView_ == nullptr) return "";
    HWND list = listView_->hwnd();
    // Searching from -1 starts at the first item; -1 comes back when nothing is selected.
    const auto index = static_cast<int>(::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (index < 0) return "";
    wchar_t text[512] = {};
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = 512;
    ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return Narrow(text);
}

// Rebuilds every row from `rows` and reselects the row whose name matches the earlier selection.
void OptionsWindow::ShowLists(const std::vector<ListRow>& rows, const std::string& totals) {
    if (live() == nullptr || listView_ == nullptr) return;
    // Read before LVM_DELETEALLITEMS, which drops the selection.
    const std::string selected = SelectedList();
    HWND list = listView_->hwnd();
    ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto index = static_cast<WPARAM>(i);
        std::wstring name = Widen(rows[i].cells[0]);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = name.data();
        ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        // Columns 1 to kListColumns-1 are filled as subitems, so each row needs at least
        // kListColumns cells.
        for (int c = 1; c < kListColumns; ++c) {
            std::wstring cell = Widen(rows[i].cells[c]);
            LVITEMW sub{};
            sub.iSubItem = c;
            sub.pszText = cell.data();
            ::SendMessageW(list, LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&sub));
        }
        // The row is matched by its name field, while SelectedList read the first cell's text, so
        // reselection depends on those two agreeing.
        if (rows[i].name == selected) {
            LVITEMW state{};
            state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
            ::SendMessageW(list, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&state));
        }
    }
    ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(list, nullptr, TRUE);
    totals_->SetCaption(totals);
}

// "No" is the default button, and the answer is false when the window is already gone.
bool OptionsWindow::AskYesNo(const std::string& prompt) {
    return live() != nullptr && ::MessageBoxW(hwnd_, Widen(prompt).c_str(), Widen(kListsTitle).c_str(),
                                              MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void OptionsWindow::Tell(const std::string& text) {
    if (live() != nullptr)
        ::MessageBoxW(hwnd_, Widen(text).c_str(), Widen(kListsTitle).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void OptionsWindow::AddFileClick() {
    char path[MAX_PATH * 4] = {0};
    OPENFILENAMEA open{};
    open.lStructSize = sizeof open;
    open.hwndOwner = hwnd_;
    // Pairs of description and pattern, closed by a double null; the first filter accepts five
    // extensions.
    open.lpstrFilter = "Range lists (*.p2p, *.dat, *.txt, *.gz)\0*.p2p;*.dat;*.txt;*.gz;*.cidr\0All files (*.*)\0*.*\0";
    open.lpstrFile = path;
    open.nMaxFile = sizeof path;
    open.lpstrTitle = "Add a range list";
    // OFN_NOCHANGEDIR keeps the process's working directory unchanged after browsing.
    open.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (::GetOpenFileNameA(&open)) lists_->AddFile(path);
}

// The image is sized to the box's client area, and its pointer is stored in the box's user data
// for PictureProc to paint.
void OptionsWindow::MakePicture() {
    RECT inside{};
    ::GetClientRect(pbWindow_.get(), &inside);
    pb_ = std::make_unique<GdiPictureBox>(inside.right, inside.bottom, pbWindow_.get());
    ::SetWindowLongPtrA(pbWindow_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pb_.get()));
}

// Refits the column widths and the progress box. A new, blank image replaces the old one, so
// earlier progress is lost until the next step is drawn.
void OptionsWindow::OnDpiChanged(UINT dpi) {
    if (listView_ != nullptr) SetColumnWidths(dpi);
    if (!pbWindow_) return;
    // pb: the box at its new size, with an image of the new size (the next progress step paints it).
    RECT pb = ToPixels(kProgressRect, dpi);
    ::SetWindowPos(pbWindow_.get(), nullptr, pb.left, pb.top, pb.right - pb.left, pb.bottom - pb.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    MakePicture();
    ::InvalidateRect(pbWindow_.get(), nullptr, TRUE);
}

void OptionsWindow::SetBtnUpdateEnabled(bool enabled) {
    if (live() != nullptr) update_->SetEnabled(enabled);
}

void OptionsWindow::SetLCaption(int index, const std::string& caption) {
    // Only labels 0 and 1 exist; any other index is ignored.
    if (live() != nullptr && (index == 0 || index == 1)) labels_[index]->SetCaption(caption);
}

void OptionsWindow::ShowPb() {
    if (live() != nullptr) ::ShowWindow(pbWindow_.get(), SW_SHOW);
}

void OptionsWindow::ShowProgress(std::int16_t percent) {
    if (live() != nullptr) DrawProgress(*pb_, percent, kProgressForeColor, kProgressBackColor);
}

void OptionsWindow::MsgBoxExclamation(const std::string& prompt, const std::string& title) {
    if (live() != nullptr) ::MessageBoxA(hwnd_, prompt.c_str(), title.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void OptionsWindow::MsgBoxInformation(const std::string& prompt, const std::string& title) {
    if (live() != nullptr) ::MessageBoxA(hwnd_, prompt.c_str(), title.c_str(), MB_OK | MB_ICONINFORMATION);
}

bool OptionsWindow::MsgBoxYesNo(const std::string& prompt, const std::string& title) {
    return live() != nullptr &&
           ::MessageBoxA(hwnd_, prompt.c_str(), title.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The working folder is everything before the last backslash; with no backslash, substr(0, npos)
// keeps the whole path.
bool OptionsWindow::StartProgram(const std::string& path, std::string& problem) {
    const std::string folder = path.substr(0, path.find_last_of('\\'));
    // ShellExecuteA answers above 32 on success; below, a reason of its own or a system error number.
    const auto answer = reinterpret_cast<INT_PTR>(
        ::ShellExecuteA(live(), "open", path.c_str(), nullptr, folder.c_str(), SW_SHOWNORMAL));
    if (answer > 32) return true;
    // A result of 0 is reported as out of memory; other values of 32 or below are passed to
    // SystemMessage as system error numbers, such as 2 for a missing file.
    problem = SystemMessage(static_cast<DWORD>(answer == 0 ? ERROR_OUTOFMEMORY : answer));
    return false;
}

// Paints whatever GdiPictureBox is stored in the window's user data; until MakePicture stores one,
// the box paints nothing.
LRESULT CALLBACK OptionsWindow::PictureProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PaintGuard paint(hwnd);
        auto* picture = reinterpret_cast<GdiPictureBox*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (picture != nullptr) picture->Show(paint.dc(), 0, 0);
        return 0;
    }
    if (message == WM_ERASEBKGND) return 1;  // the image covers the whole inside
    return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

// The window goes first, while the handlers of WM_DESTROY are still here; pb's window goes with it.
OptionsWindow::~OptionsWindow() { Destroy(); }

LRESULT OptionsWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = hwnd_;
    switch (message) {
        case WM_COMMAND:
            // Control notifications are handled first; only commands left unrouted reach the
            // Escape and Enter handling.
            if (RouteCommand(wParam, lParam)) return 0;
            if (LOWORD(wParam) == IDCANCEL && form_) {  // Escape
                form_->BtnCancel_Click();
                return 0;
            }
            // IDOK with no control handle comes from the Enter key rather than from a button.
            if (LOWORD(wParam) == IDOK && lParam == 0) {  // Enter: the push button with the focus
                HWND focus = ::GetFocus();
                if (focus != nullptr && urlBox_ != nullptr && focus == urlBox_->hwnd()) {  // Enter in the box adds
                    addUrl_->Clicked();
                    return 0;
                }
                // Only push buttons that are children of this dialog are clicked; Enter on any
                // other control does nothing.
                if (focus != nullptr && ::IsChild(hwnd, focus) &&
                    (::SendMessageA(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
                    ::SendMessageA(focus, BM_CLICK, 0, 0);
                return 0;
            }
            break;
        case WM_SETFOCUS:
            // The keyboard starts on the first control of the visible frame.
            if (close_) {
                // Focus goes to the address box in the lists layout, otherwise to the first check
                // box when Options is visible, otherwise to the update button if enabled,
                // otherwise to Close. Nothing is moved while close_ is still null.
                HWND first = urlBox_ != nullptr      ? urlBox_->hwnd()
                             : frames_[0]->Visible() ? boxes_[0]->hwnd()
                             : update_->Enabled()    ? update_->hwnd()
                                                     : close_->hwnd();
                ::SetFocus(first);
            }
            return 0;
        // Closing skips the form's cancel handling and destroys the window directly.
        case WM_CLOSE: Destroy(); return 0;
        case WM_DESTROY:
            // A check running below this message (it pumps messages) stops at its next step.
            if (form_) form_->Updates().Cancel();
            // List work is cancelled the same way as the update check.
            if (subscriptions_ != nullptr) subscriptions_->Cancel();
            return 0;
        default: break;
    }
    return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace vantorel::win32
