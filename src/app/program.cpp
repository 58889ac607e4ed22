/*
 * Builds the program's objects around the main window and routes its messages. The constructor
 * wires FrmMain, the range lists, their subscriptions, the options services and the history
 * recorder. It then gives MainWindow one handler per message, each calling FrmMain and writing a
 * line through `write_`. `Start` puts the range lists in force before FrmMain loads, then starts
 * the lists timer and takes a first report. `Report` writes only the caption, light and sweep
 * count that changed since its previous call.
 */
#include "app/program.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "app/options_window.h"
#include "guard/read_definitions.h"

namespace vantorel::win32 {

namespace {

// How often the lists folder and the allow-list are looked at for changes.
constexpr std::uint32_t kListsCheckInterval = 2000;
// Subscriptions due are updated at the first look after start-up (the window is up and the guard
// has swept), then at every thirtieth look: once a minute.
constexpr std::uint64_t kSubscriptionChecks = 30;

// Compares the window's icon with two known light images; any other icon counts as the dark bulb.
const char* LightName(const MainWindow& window) {
    if (window.Icon() == window.Lights(kLightPadlock)) return "padlock";
    if (window.Icon() == window.Lights(kLightBright)) return "bright bulb";
    return "dark bulb";
}

}  // namespace

void WriteStdout(const std::string& text) {
    HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    // With no standard output (null) or a failed query (INVALID_HANDLE_VALUE) the text is dropped
    // silently.
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Members are built in declaration order, so `programFolder_` and `write_` exist before `form_`
// and `lists_` use them, and `historyFolder_` exists before `log_`.
Program::Program(ProgramPlatform platform, MainWindow& window, std::string programFolder, std::string historyFolder,
                 std::function<void(const std::string&)> write)
    : platform_(platform),
      window_(window),
      programFolder_(std::move(programFolder)),
      write_(std::move(write)),
      form_(FrmMainPlatform{GuardPlatform{platform.registry, platform.files, platform.table, platform.pump,
                                          platform.instance},
                            platform.windows, platform.tray, platform.shell, *this},
            window.Controls(), programFolder_),
      lists_(platform.registry, platform.files, programFolder_,
             [this](std::shared_ptr<const ListSet> set) { form_.guard().ReplaceLists(std::move(set)); },
             [this](const std::string& text) { write_(text); }),
      subscriptions_(lists_, platform.lists, platform.files, platform.pump),
      options_{platform.registry,
               platform.scheduler,
               platform.pump,
               platform.files,
               platform.inet,
               platform.fd1,
               platform.fd2,
               platform.fd3,
               platform.signatures,
               [this](DefinitionList definitions) { return InstallDefinitions(std::move(definitions)); }},
      historyFolder_(std::move(historyFolder)),
      log_(platform.files, historyFolder_, [this](const std::string& failure) { write_("History: " + failure + "\n"); }),
      recorder_(platform.processes, log_) {
    // `subscriptions_` is declared before `options_`, so its address is valid here; it is set
    // after the aggregate initialisation, which has no field for it.
    options_.subscriptions = &subscriptions_;
    subscriptions_.Report = [this](const std::string& text) { write_(text); };
    form_.guard().AddObserver(recorder_);
    // Entries reach the history window only while it is open; otherwise `History()` is null and
    // the entry goes only to the log.
    recorder_.Recorded = [this](const HistoryEntry& entry) {
        if (HistoryWindow* open = History()) open->Append(entry);
    };
    MainWindowHandlers handlers;
    handlers.switchClick = [this] {
        form_.BtnOnOffClick();
        // The button is read after the click is handled, so the line gives the new state.
        write_(std::string("Guard ") + (window_.BtnOnOff().Value() ? "on" : "off") + "\n");
    };
    handlers.tmrTick = [this] { form_.TmrTick(); };
    handlers.timerTick = [this] {
        form_.TimerTick();
        Report();
    };
    handlers.resize = [this] {
        form_.Resize();
        if (!window_.Visible()) write_("Hidden in the tray\n");
    };
    handlers.trayNotification = [this](std::uint32_t code) {
        // The state is taken before the tray menu runs and compared after it; no line is written
        // once the form has unloaded.
        const bool on = window_.BtnOnOff().Value();
        form_.TrayNotification(code);  // the tray menu may switch the guard
        if (!form_.Unloaded() && window_.BtnOnOff().Value() != on)
            write_(std::string("Guard ") + (window_.BtnOnOff().Value() ? "on" : "off") + "\n");
    };
    handlers.listsTick = [this] {
        lists_.ReloadIfChanged();
        // An update lets messages run while it downloads: a tick meanwhile finds it busy.
        if (listsTicks_++ % kSubscriptionChecks == 0) subscriptions_.UpdateDue();
    };
    handlers.history = [this] { ShowHistory(); };
    handlers.taskbarCreated = [this] { form_.TaskbarCreated(); };
    handlers.close = [this] { form_.QueryUnload(); };
    handlers.unload = [this] {
        form_.Unload();
        write_("Unloaded\n");
    };
    window_.SetHandlers(std::move(handlers));
}

void Program::Start() {
    auto started = std::chrono::steady_clock::now();
    // In force before the guard is switched on, as sw2.def is; then watched for changes.
    lists_.Reload();
    form_.Load();
    window_.ListsTimer().SetInterval(kListsCheckInterval);
    window_.ListsTimer().SetEnabled(true);
    // The time covers only the lists reload and FrmMain's load.
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    char line[512];
    std::snprintf(line, sizeof line, "Started in %.1f ms with %zu definitions from %s; guard %s.\n", ms,
                  form_.guard().blocklist().Definitions().size(), DefinitionsPath(programFolder_).c_str(),
                  window_.BtnOnOff().Value() ? "on" : "off");
    write_(line);
    // This first report sets the baseline, so later reports name only changes.
    Report();
}

void Program::ShowOptionsModal(platform::WindowHandle owner, int frameIndex) {
    // Any frame index other than 1 or 2 is logged as the options frame.
    write_(frameIndex == 1   ? "Options window: Updates\n"
           : frameIndex == 2 ? "Options window: Lists\n"
                             : "Options window: Options\n");
    win32::ShowOptionsModal(reinterpret_cast<HWND>(owner), frameIndex, options_);
}

std::size_t Program::InstallDefinitions(DefinitionList definitions) {
    // The count returned is what the guard reports as in force, passed back to the update check.
    std::size_t inForce = form_.guard().ReplaceDefinitions(std::move(definitions));
    write_("Definitions updated: " + std::to_string(inForce) + " definitions from " + DefinitionsPath(programFolder_) +
           " in use.\n");
    return inForce;
}

void Program::ShowHistory() {
    // A window that was closed (`live()` null) is replaced by a new one, reading the history
    // folder again.
    if (History() == nullptr) {
        historyWindow_ = std::make_unique<HistoryWindow>(platform_.files, historyFolder_);
        // When creation fails the object is dropped, and nothing is shown or written.
        if (!historyWindow_->Create(::GetModuleHandleA(nullptr))) {
            historyWindow_.reset();
            return;
        }
        write_("History window: " + std::to_string(historyWindow_->list().Total()) + " entries\n");
    }
    historyWindow_->Show();
}

int Program::TrackTrayMenu(platform::WindowHandle owner, const std::vector<TrayMenuItem>& items) {
    return win32::TrackTrayMenu(reinterpret_cast<HWND>(owner), items);
}

void Program::EndProgram() {
    // The history window goes before the main window is destroyed; the quit message then ends the
    // message loop.
    historyWindow_.reset();
    window_.Destroy();
    ::PostQuitMessage(0);
}

void Program::Report() {
    std::string caption = window_.Caption();
    std::string light = LightName(window_);
    std::uint64_t sweeps = form_.guard().SweepsRun();
    // At the first call the stored values are empty strings and zero, so a non-empty caption and
    // the light are written then.
    if (caption != reportedCaption_) write_("Caption: " + caption + "\n");
    if (light != reportedLight_) write_("Light: " + light + "\n");
    if (sweeps != sweepsReported_) {
        char line[160];
        std::snprintf(line, sizeof line, "Swept the connection table %llu times; the last sweep examined %u rows.\n",
                      static_cast<unsigned long long>(sweeps), form_.guard().Sweep().LastSweep().examined);
        write_(line);
    }
    // Stored after every call, whether or not anything was written.
    reportedCaption_ = caption;
    reportedLight_ = light;
    sweepsReported_ = sweeps;
}

}  // namespace vantorel::win32
