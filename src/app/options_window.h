// The options window on Windows, a design window (app/design_window.h: laid out in twips at its
// DPI, shown modally with the owner's timers running): the controls of FrmOptions, and the
// messages that hand clicks and keys to them. The window is the view of FrmOptions and of its
// update check, painting the check's progress into the picture box pb, whose image is made again at
// the new size when the DPI changes; both run on the program's platform objects, which the window
// borrows. Closing the window while a check runs stops the check at its next step. Made on its
// third frame, "Lists", the window is larger and is the view of ListsFrame (ui/options/lists_frame.h):
// a report list view of the lists, the totals, an address box and the lists' buttons; closing it
// while a subscription downloads stops that download the same way.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "app/design_window.h"
#include "app/history_window.h"
#include "platform/win32/controls_win32.h"
#include "platform/win32/gdi_objects.h"
#include "platform/win32/picture_box_win32.h"
#include "platform/win32/shell_win32.h"
#include "ui/options/frm_options.h"
#include "ui/options/lists_frame.h"
#include "update/update_check.h"
#include "update/update_view.h"

namespace vantorel::win32 {

// The running program's folder and version.
UpdateTarget InstalledProgram();

class OptionsWindow final : public UpdateView, public ListsView, public DesignWindow {
public:
    // Creates the window (hidden) owned by `owner`, with frame `frameIndex` (0 options, 1 updates,
    // 2 lists) visible; the updates frame also sets the caption "Updates", the lists frame "Lists"
    // and a window size of its own (it is there only when `services` has subscriptions). Runs the
    // load step. `services` must outlive the window.
    OptionsWindow(HWND owner, int frameIndex, const OptionsServices& services, const std::string& executablePath,
                  const UpdateTarget& target = InstalledProgram());
    ~OptionsWindow() override;
    OptionsWindow(const OptionsWindow&) = delete;
    OptionsWindow& operator=(const OptionsWindow&) = delete;

    // ShowModal() (from DesignWindow) shows the window modally: the owner takes no input until the
    // window closes, and messages of every window, the owner's timers included, keep flowing.

    const OptionsControls& controls() const { return controls_; }
    Win32Button& closeButton() { return *close_; }
    Win32CheckBox& box(int index) { return *boxes_[index]; }
    Win32Button& updateButton() { return *update_; }
    Win32Label& label(int index) { return *labels_[index]; }
    HWND pbWindow() const { return pbWindow_.get(); }
    GdiPictureBox& picture() { return *pb_; }

    // The lists frame's controls (null unless the window was made on it) and its logic.
    HWND listView() const { return listView_ != nullptr ? listView_->hwnd() : nullptr; }
    HWND urlBox() const { return urlBox_ != nullptr ? urlBox_->hwnd() : nullptr; }
    Win32Label* totals() { return totals_; }
    ListsFrame* lists() { return lists_.get(); }
    // The name of the list selected in the view; "" when none is.
    std::string SelectedList() const;
    // "Add &File...": the standard open dialog, then the file added as a subscription.
    void AddFileClick();

    // ListsView.
    void ShowLists(const std::vector<ListRow>& rows, const std::string& totals) override;
    bool AskYesNo(const std::string& prompt) override;
    void Tell(const std::string& text) override;

    // UpdateView: what the update check does to the window.
    void SetBtnUpdateEnabled(bool enabled) override;
    void SetLCaption(int index, const std::string& caption) override;
    void ShowPb() override;
    void ShowProgress(std::int16_t percent) override;
    void MsgBoxExclamation(const std::string& prompt, const std::string& title) override;
    void MsgBoxInformation(const std::string& prompt, const std::string& title) override;
    bool MsgBoxYesNo(const std::string& prompt, const std::string& title) override;
    bool StartProgram(const std::string& path, std::string& problem) override;

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    static LRESULT CALLBACK PictureProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Besides the standard controls: pb at its new size, with an image of that size.
    void OnDpiChanged(UINT dpi) override;
    // Makes pb's image for the inside of its window, and shows that image in the window.
    void MakePicture();
    // The lists frame's controls on `frame`, and its logic on `subscriptions`.
    void MakeListsFrame(HWND frame, ListSubscriptions& subscriptions);
    void SetColumnWidths(UINT dpi);

    // The controls, owned by the window base.
    Win32Frame* frames_[3] = {};
    Win32CheckBox* boxes_[3] = {};
    Win32Button *close_ = nullptr, *update_ = nullptr;
    Win32Label *hint_ = nullptr, *labels_[2] = {};
    UniqueHwnd pbWindow_;  // pb's window: hidden until a download starts
    std::unique_ptr<GdiPictureBox> pb_;
    OptionsControls controls_;

    WideControl *listView_ = nullptr, *urlBox_ = nullptr;
    Win32Label* totals_ = nullptr;
    Win32Button* addUrl_ = nullptr;
    ListSubscriptions* subscriptions_ = nullptr;

    std::unique_ptr<FrmOptions> form_;
    std::unique_ptr<ListsFrame> lists_;
};

// What the main window's "&Updates" and "&Options" buttons (and the missing-definitions start-up)
// call (and the tray menu's "Lists…"): loads the options window on frame `frameIndex` (0 options,
// 1 updates, 2 lists), shows it modally
// owned by `owner` and returns when it has closed. The window borrows `services` (the program's
// platform objects, and where a list the update check installed is put in force).
void ShowOptionsModal(HWND owner, int frameIndex, const OptionsServices& services);

// The path written as the autostart entry: the program's folder + "\" + base name + ".exe".
std::string AutostartPath();

}  // namespace vantorel::win32
