#include "app/options_window.h"

#include <shellapi.h>

#include <algorithm>

#include "platform/win32/file_system_win32.h"
#include "platform/win32/gdi_objects.h"
#include "platform/win32/system_message.h"
#include "settings/settings.h"
#include "ui/options/draw_progress.h"
#include "version.h"

namespace vantorel::win32 {

namespace {

constexpr const char* kOptionsClass = "VantorelOptions";
constexpr const char* kPictureClass = "VantorelPictureBox";

// Layout in twips.
constexpr TwipsRect kFrameRect{120, 120, 6375, 2295};
constexpr TwipsRect kBoxRects[3] = {{240, 420, 5900, 300}, {240, 900, 5900, 300}, {240, 1380, 5900, 300}};
constexpr TwipsRect kHintRect{240, 420, 3000, 255};
constexpr TwipsRect kUpdateRect{3360, 330, 2775, 435};
constexpr TwipsRect kLabelRects[2] = {{240, 960, 5895, 255}, {240, 1320, 5895, 255}};
constexpr TwipsRect kProgressRect{240, 1800, 5895, 255};
constexpr TwipsRect kCloseRect{4440, 2520, 2055, 495};
constexpr int kClientWidth = 6615, kClientHeight = 3135;
constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU | WS_POPUP | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

}  // namespace

UpdateTarget InstalledProgram() { return {ProgramFolder(), {kVersionMajor, kVersionMinor}}; }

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

void ShowOptionsModal(HWND owner, int frameIndex, const OptionsServices& services) {
    OptionsWindow window(owner, frameIndex, services, AutostartPath());
    window.ShowModal();
}

OptionsWindow::OptionsWindow(HWND owner, int frameIndex, const OptionsServices& services,
                             const std::string& executablePath, const UpdateTarget& target)
    : DesignWindow({kOptionsClass, "Options", kStyle, kExStyle, kClientWidth, kClientHeight}) {
    HINSTANCE instance = ::GetModuleHandleA(nullptr);
    RegisterWindowClass(instance, kPictureClass, PictureProc);
    if (!CreateDesignWindow(instance, owner)) return;

    const UINT dpi = Dpi();
    RECT ownerRect{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    if (owner != nullptr && ::IsWindowVisible(owner)) ::GetWindowRect(owner, &ownerRect);
    const int width = OuterSize(dpi).cx, height = OuterSize(dpi).cy;
    ::SetWindowPos(hwnd_, nullptr, (ownerRect.left + ownerRect.right - width) / 2,
                   (ownerRect.top + ownerRect.bottom - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

    frames_[0] = &Add<Win32Frame>(hwnd_, "Options", kFrameRect, frameIndex == 0);
    frames_[1] = &Add<Win32Frame>(hwnd_, "Updates", kFrameRect, frameIndex == 1);
    const char* boxCaptions[3] = {"Boot when Windows boots", "Start minimized to system tray",
                                  "Disable script debugging in Interent Explorer"};
    for (int i = 0; i < 3; ++i) boxes_[i] = &Add<Win32CheckBox>(frames_[0]->hwnd(), boxCaptions[i], kBoxRects[i]);
    hint_ = &Add<Win32Label>(frames_[1]->hwnd(), "Click to check for updates ->", kHintRect);
    update_ = &Add<Win32Button>(frames_[1]->hwnd(), "&Check for Updates", kUpdateRect);
    labels_[0] = &Add<Win32Label>(frames_[1]->hwnd(), "Definitions Updates:", kLabelRects[0]);
    labels_[1] = &Add<Win32Label>(frames_[1]->hwnd(), "Program Updates:", kLabelRects[1]);
    // pb: a sunken white box whose inside shows the picture box's image.
    RECT pb = ToPixels(kProgressRect, dpi);
    pbWindow_.reset(::CreateWindowExA(WS_EX_CLIENTEDGE, kPictureClass, "", WS_CHILD, pb.left, pb.top,
                                      pb.right - pb.left, pb.bottom - pb.top, frames_[1]->hwnd(), nullptr, instance,
                                      nullptr));
    MakePicture();
    close_ = &Add<Win32Button>(hwnd_, "&Close", kCloseRect);
    if (frameIndex == 1) ::SetWindowTextA(hwnd_, "Updates");
    // Focus rectangles and access-key underlines shown from the start, not only after a key press.
    ::SendMessageA(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);

    controls_.F = {frames_[0], frames_[1]};
    controls_.Box = {boxes_[0], boxes_[1], boxes_[2]};
    controls_.BtnCancel = close_;
    controls_.BtnUpdate = update_;
    controls_.L = {labels_[0], labels_[1]};
    form_ = std::make_unique<FrmOptions>(
        services, controls_, *this, target, executablePath,
        [this] { Destroy(); },
        [this](const std::string& text) {
            if (live() != nullptr) ::MessageBoxA(hwnd_, text.c_str(), "Options", MB_OK | MB_ICONEXCLAMATION);
        });
    form_->Form_Load();
}

void OptionsWindow::MakePicture() {
    RECT inside{};
    ::GetClientRect(pbWindow_.get(), &inside);
    pb_ = std::make_unique<GdiPictureBox>(inside.right, inside.bottom, pbWindow_.get());
    ::SetWindowLongPtrA(pbWindow_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pb_.get()));
}

void OptionsWindow::OnDpiChanged(UINT dpi) {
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

bool OptionsWindow::StartProgram(const std::string& path, std::string& problem) {
    const std::string folder = path.substr(0, path.find_last_of('\\'));
    // ShellExecuteA answers above 32 on success; below, a reason of its own or a system error number.
    const auto answer = reinterpret_cast<INT_PTR>(
        ::ShellExecuteA(live(), "open", path.c_str(), nullptr, folder.c_str(), SW_SHOWNORMAL));
    if (answer > 32) return true;
    problem = SystemMessage(static_cast<DWORD>(answer == 0 ? ERROR_OUTOFMEMORY : answer));
    return false;
}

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
            if (RouteCommand(wParam, lParam)) return 0;
            if (LOWORD(wParam) == IDCANCEL && form_) {  // Escape
                form_->BtnCancel_Click();
                return 0;
            }
            if (LOWORD(wParam) == IDOK && lParam == 0) {  // Enter: the push button with the focus
                HWND focus = ::GetFocus();
                if (focus != nullptr && ::IsChild(hwnd, focus) &&
                    (::SendMessageA(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
                    ::SendMessageA(focus, BM_CLICK, 0, 0);
                return 0;
            }
            break;
        case WM_SETFOCUS:
            // The keyboard starts on the first control of the visible frame.
            if (close_) {
                HWND first = frames_[0]->Visible() ? boxes_[0]->hwnd()
                             : update_->Enabled()  ? update_->hwnd()
                                                   : close_->hwnd();
                ::SetFocus(first);
            }
            return 0;
        case WM_CLOSE: Destroy(); return 0;
        case WM_DESTROY:
            // A check running below this message (it pumps messages) stops at its next step.
            if (form_) form_->Updates().Cancel();
            return 0;
        default: break;
    }
    return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace vantorel::win32
