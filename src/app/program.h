// The program's wiring on Windows: one set of platform objects (made by WinMain) around the main
// window and its logic. `Program` hands every message of the window to FrmMain, is FrmMain's host
// (the options window, the end of the program) and writes to standard output what the program
// shows (the definitions and range lists it read, the messages, the caption and the light whenever
// they change, the sweeps and each switch of the guard), so a run without a screen can be followed.
// It records every interception in the history folder, and says so when the history cannot be
// written. It owns the range lists in force (RangeLists), read at start-up and again when the lists
// folder or the allow-list changes. Tests build it on the real window to run the program's own
// handlers.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/history_window.h"
#include "app/main_window.h"
#include "history/history_entry.h"
#include "history/history_recorder.h"
#include "platform/connection_table.h"
#include "platform/file_system.h"
#include "platform/http_transfer.h"
#include "platform/signature_check.h"
#include "platform/message_pump.h"
#include "platform/notify_area.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/task_scheduler.h"
#include "platform/window.h"
#include "subscriptions/list_subscriptions.h"
#include "subscriptions/range_lists.h"
#include "ui/main/frm_main.h"
#include "ui/options/frm_options.h"

namespace vantorel::win32 {

// The platform objects of one run of the program, made once by WinMain.
struct ProgramPlatform {
    platform::Registry& registry;
    platform::FileSystem& files;
    platform::ConnectionTable& table;
    platform::WindowManager& windows;
    platform::MessagePump& pump;
    platform::Instance& instance;
    platform::NotifyArea& tray;
    platform::Shell& shell;
    platform::TaskScheduler& scheduler;
    platform::HttpTransfer& inet;  // the version texts
    platform::HttpTransfer& fd1;   // the transfers of the definitions, the setup program, the signatures
    platform::HttpTransfer& fd2;
    platform::HttpTransfer& fd3;
    platform::HttpTransfer& lists;  // the subscriptions of the range lists, never the update check's
    platform::SignatureCheck& signatures;
    platform::Processes& processes;  // the programs named in the interception history
};

// Writes `text` to standard output when there is one.
void WriteStdout(const std::string& text);

class Program final : public FrmMainHost {
public:
    // `window` has been created; `historyFolder` holds the interception history
    // ("C:\ProgramData\Vantorel"); `write` takes what the program reports (standard output in the
    // product).
    Program(ProgramPlatform platform, MainWindow& window, std::string programFolder, std::string historyFolder,
            std::function<void(const std::string&)> write = WriteStdout);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Start-up (once WinMain has found no other instance running): the window comes up in the
    // stored state.
    void Start();

    FrmMain& form() { return form_; }
    RangeLists& lists() { return lists_; }
    ListSubscriptions& subscriptions() { return subscriptions_; }

    // FrmMainHost.
    void ShowOptionsModal(platform::WindowHandle owner, int frameIndex) override;
    void EndProgram() override;
    void ShowHistory() override;
    int TrackTrayMenu(platform::WindowHandle owner, const std::vector<TrayMenuItem>& items) override;

    // The history window while it is open, else null.
    HistoryWindow* History() {
        return historyWindow_ != nullptr && historyWindow_->live() != nullptr ? historyWindow_.get() : nullptr;
    }

private:
    // What changed since the last report: caption, light, sweeps.
    void Report();
    // A list the update check installed, put in force at once.
    std::size_t InstallDefinitions(DefinitionList definitions);

    ProgramPlatform platform_;
    MainWindow& window_;
    std::string programFolder_;
    std::function<void(const std::string&)> write_;
    FrmMain form_;
    RangeLists lists_;
    ListSubscriptions subscriptions_;
    std::uint64_t listsTicks_ = 0;
    OptionsServices options_;
    std::string historyFolder_;
    HistoryLog log_;
    HistoryRecorder recorder_;
    std::string reportedCaption_, reportedLight_;
    std::uint64_t sweepsReported_ = 0;
    std::unique_ptr<HistoryWindow> historyWindow_;
};

}  // namespace vantorel::win32
