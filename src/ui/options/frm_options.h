// FrmOptions: the options window's logic. Two frames (a third, the range lists, is ListsFrame in
// ui/options/lists_frame.h): the options (three check boxes stored in the
// registry as soon as they are toggled) and the updates ("&Check for Updates" runs the update check,
// update/update_check.h, which FrmOptions holds while the window is loaded; the window is its view). The window
// keeps no state of its own beyond its controls; every value lives in the registry, and each step
// makes its own registry routines object. Starting with Windows is a logon task of the Task
// Scheduler (the program runs elevated, which the Run key cannot start): its box shows whether the
// task is there. "Start" is kept beside it as the stored state other tools read; the Run value of
// older versions is removed.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "guard/definitions.h"
#include "platform/file_system.h"
#include "platform/http_transfer.h"
#include "platform/message_pump.h"
#include "platform/registry.h"
#include "platform/signature_check.h"
#include "platform/task_scheduler.h"
#include "platform/widgets.h"
#include "subscriptions/list_subscriptions.h"
#include "update/update_check.h"
#include "update/update_view.h"

namespace vantorel {

inline constexpr const char* kStartTaskName = "Vantorel";

// What the options window borrows from the program for as long as it is loaded: the program's one
// set of platform objects, and where a list the update check installed is put in force.
struct OptionsServices {
    platform::Registry& registry;
    platform::TaskScheduler& scheduler;
    platform::MessagePump& pump;
    platform::FileSystem& files;
    platform::HttpTransfer& inet;  // the version texts
    platform::HttpTransfer& fd1;   // the transfers of FD1 (definitions), FD2 (setup), the signatures
    platform::HttpTransfer& fd2;
    platform::HttpTransfer& fd3;
    platform::SignatureCheck& signatures;  // checks what the update check fetches
    // See UpdateCheck::InstallDefinitions; empty: a new list is installed but not put in force.
    std::function<std::size_t(DefinitionList)> InstallDefinitions;
    // The subscriptions of the "Lists" frame (null: the window has no lists frame).
    ListSubscriptions* subscriptions = nullptr;
};

// The options window's controls, as the window declares them.
struct OptionsControls {
    std::array<platform::Frame*, 2> F{};       // 0 "Options", 1 "Updates"
    std::array<platform::CheckBox*, 3> Box{};  // start with Windows, start in the tray, script debugger
    platform::Button* BtnCancel = nullptr;     // "&Close"
    platform::Button* BtnUpdate = nullptr;     // "&Check for Updates"
    std::array<platform::Label*, 2> L{};       // definitions and program status lines
};

class FrmOptions {
public:
    // `view` is what the update check does to the window; `target` where it installs what it
    // downloads. `executablePath`: the program's folder + "\" + its base name + ".exe", started
    // (quoted) by the logon task. `unload` closes the
    // window; `showMessage` tells the user why starting with Windows could not be changed.
    FrmOptions(const OptionsServices& services, const OptionsControls& controls, UpdateView& view,
               const UpdateTarget& target, std::string executablePath, std::function<void()> unload,
               std::function<void(const std::string&)> showMessage);
    FrmOptions(const FrmOptions&) = delete;
    FrmOptions& operator=(const FrmOptions&) = delete;

    // Shows the boxes as the settings are in effect. Writes no value but removes an old Run value; a
    // box click that the check box raises while the load sets it is ignored.
    void Form_Load();

    // A box was toggled by the user: store its new state. When the logon task of "Boot when
    // Windows boots" cannot be registered (or removed), the box shows its old state again, nothing
    // is stored and a message names the failing call and its HRESULT.
    void Box_Click(int index);

    void BtnCancel_Click();

    // The update check of the updates frame ("&Check for Updates" runs it).
    UpdateCheck& Updates() { return check_; }

private:
    void StartWithWindows(bool checked);
    // Deletes the machine's Run value "Vantorel" that older versions wrote (missing is fine).
    void RemoveRunValue();

    OptionsControls controls_;
    platform::Registry& registry_;
    platform::TaskScheduler& scheduler_;
    std::string executablePath_;
    std::function<void()> unload_;
    std::function<void(const std::string&)> showMessage_;
    bool loading_ = false;
    UpdateCheck check_;
};

}  // namespace vantorel
