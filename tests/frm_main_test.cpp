// The main window, the guard and the connection sweep behind them, against fakes, for what the real
// window, table and program (tests/win32/, tests/linux/, tests/e2e/) cannot stage: malformed
// settings, the missing-definitions flow before the tray icon, the unload order, the light's blink,
// sweeps that never nest, a modal window opened in the middle of a sweep, rows already being
// deleted, a quit mid-sweep, a fetch that fails, what an interception tells its observers, and the
// history it leaves (the program behind each line; a failing disk); what the range lists, sw2.def
// and the allow-list answer together.
#include "ui/main/frm_main.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "fakes/fake_file_system.h"
#include "fakes/fake_message_pump.h"
#include "fakes/fake_registry.h"
#include "fakes/fake_widgets.h"
#include "guard/definitions.h"
#include "history/history_recorder.h"
#include "lists/list_set.h"
#include "settings/settings.h"

namespace vantorel {
namespace {

using namespace vantorel::testing;
using platform::kHkeyCurrentUser;
using platform::kHkeyLocalMachine;
using platform::kTcpStateEstablished;
using Icons = std::vector<platform::IconHandle>;

// A value under the program's settings key as text, "<missing>" when there is none.
std::string StoredSetting(platform::Registry& registry, std::int32_t root, const std::string& name) {
    return VariantText(OpenSettings(registry, root).GetRegistryValue(name, std::string("<missing>")));
}

const std::string kFolder = "C:\\Vantorel";
const std::string kDefinitionsPath = kFolder + "\\sw2.def";
constexpr platform::IconHandle kDark = 0xD0, kBright = 0xB0, kPadlock = 0xA0;
// Remote addresses as the table holds them (network order read little-endian): the definitions list
// 1.2.3.4 and 10.0.0.200 (a negative key), not 9.9.9.9.
constexpr std::uint32_t kListed = 0x04030201, kListedNegative = 0xC800000A, kUnlisted = 0x09090909;

platform::TcpConnection Row(std::uint32_t state, std::uint32_t remote) {
    return {state, 0x0100000A, 0x3930, remote, 0x5000, 4242};
}

// Everything around the window: the shell, the program's host, the notification area, the window
// manager and the instance test, noting what the window asks of them in one event log.
class FakeDesktop final : public platform::Shell,
                          public FrmMainHost,
                          public platform::NotifyArea,
                          public platform::WindowManager,
                          public platform::Instance {
public:
    std::string OpenAsDesktopUser(const std::string& file) override {
        events.push_back("open " + file);
        return openFailure;
    }
    void ShowMessage(platform::WindowHandle owner, const std::string& text, const std::string& title,
                     std::uint32_t style) override {
        events.push_back("MessageBox " + title + " " + std::to_string(style) + " " + std::to_string(owner));
        texts.push_back(text);
    }
    void ShowOptionsModal(platform::WindowHandle, int frameIndex) override {
        events.push_back("Options " + std::to_string(frameIndex));
        if (onOptions) onOptions();
    }
    void EndProgram() override { events.push_back("End"); }
    void ShowHistory() override {}
    int TrackTrayMenu(platform::WindowHandle, const std::vector<TrayMenuItem>&) override { return 0; }
    bool ShellNotifyIcon(std::uint32_t message, const platform::NotifyIconData& data) override {
        events.push_back("Tray " + std::to_string(message));
        tray.push_back(data);
        return true;
    }
    bool SetWindowPos(platform::WindowHandle, platform::WindowHandle, std::int32_t, std::int32_t, std::int32_t,
                      std::int32_t, std::uint32_t) override {
        return true;
    }
    std::int32_t ScreenWidth() const override { return 1024; }
    std::int32_t ScreenHeight() const override { return 768; }
    bool DeleteSystemMenuCommand(platform::WindowHandle, std::uint32_t) override { return true; }
    bool PreviousInstance() override { return false; }
    void CreateNamedMutex(const std::string&) override {}
    std::function<void()> onOptions;
    std::string openFailure;  // what OpenAsDesktopUser answers
    std::vector<std::string> events, texts;
    std::vector<platform::NotifyIconData> tray;
};

class FakeWindow final : public platform::Window {
public:
    platform::WindowHandle Handle() const override { return 0x1234; }
    platform::IconHandle Icon() const override { return icon; }
    void SetIcon(platform::IconHandle i) override { icon = i; }
    std::string Caption() const override { return caption; }
    void SetCaption(const std::string& text) override { caption = text; }
    bool Visible() const override { return visible; }
    void SetVisible(bool v) override { visible = v; }
    platform::WindowState State() const override { return platform::WindowState::Normal; }
    void SetState(platform::WindowState) override {}
    std::int32_t Width() const override { return 616; }
    std::int32_t Height() const override { return 320; }
    void Move(std::int32_t, std::int32_t) override {}
    platform::IconHandle icon = 0x777;
    std::string caption;
    bool visible = false;
};

class FakeSwitch final : public platform::Switch {
public:
    bool Value() const override { return value; }
    void SetValue(bool v) override { value = v; }
    std::string Caption() const override { return caption; }
    void SetCaption(const std::string& c) override { caption = c; }
    std::uint32_t BackColor() const override { return backColor; }
    void SetBackColor(std::uint32_t c) override { backColor = c; }
    std::uint32_t BackOver() const override { return backOver; }
    void SetBackOver(std::uint32_t c) override { backOver = c; }
    bool value = false;
    std::string caption;
    std::uint32_t backColor = 0x8000000F, backOver = 0x8000000F;
};

class FakeTimer final : public platform::Timer {
public:
    std::uint32_t Interval() const override { return 0; }
    void SetInterval(std::uint32_t) override {}
    bool Enabled() const override { return enabled; }
    std::uint32_t SetEnabled(bool e) override {
        enabled = e;
        return 0;
    }
    bool enabled = false;
};

// A scripted connection table that notes every teardown asked of it.
class FakeConnectionTable final : public platform::ConnectionTable {
public:
    std::uint32_t Fetch(std::vector<platform::TcpConnection>& out) override {
        out.clear();
        if (failWith != platform::kNoError) return failWith;
        out = rows;
        return platform::kNoError;
    }
    std::uint32_t TearDown(const platform::TcpConnection& row) override {
        entries.push_back(row);
        return platform::kNoError;
    }
    std::vector<platform::TcpConnection> rows, entries;
    std::uint32_t failWith = platform::kNoError;
};

// The main window with every platform piece faked.
struct MainRig {
    FakeDesktop desktop;
    FakeRegistry registry;
    FakeFileSystem files;
    FakeConnectionTable table;
    FakePump pump;
    FakeWindow frm;
    FakeSwitch btnOnOff;
    FakeTimer tmr, timer;
    FakeButton btnO[5];
    std::array<platform::Button*, 5> buttons{&btnO[0], &btnO[1], &btnO[2], &btnO[3], &btnO[4]};
    FrmMain form{
        FrmMainPlatform{GuardPlatform{registry, files, table, pump, desktop}, desktop, desktop, desktop, desktop},
        FrmMainControls{frm, btnOnOff, tmr, timer, buttons, {}, {}, {kDark, kBright, kPadlock}}, kFolder};

    MainRig() { files.files[kDefinitionsPath] = "-939524086\r\n67305985"; }
    void Put(std::int32_t root, const std::string& name, const std::string& value) {
        registry.PutRaw(root, kSettingsKey, name, platform::kRegSz, {value.begin(), value.end()});
    }
    void Start() {
        ASSERT_TRUE(form.Initialize());
        form.Load();
    }
    // The window's icon after each of `n` status ticks, as the tray icon shows it.
    Icons Ticks(int n) {
        Icons shown;
        for (int i = 0; i < n; ++i) {
            form.TimerTick();
            shown.push_back(desktop.tray.back().icon);
        }
        return shown;
    }
};

TEST(FrmMain, StartsOnSettingsThatAreNoNumbersBlinksUntilSwitchedOnOpensHelpAndUnloadsOnce) {
    MainRig rig;
    rig.Put(kHkeyCurrentUser, "State", "9999999999");
    rig.Put(kHkeyCurrentUser, "Attempts", "-1");
    rig.Put(kHkeyLocalMachine, "Tray", "yes");
    rig.Put(kHkeyLocalMachine, "Server", "http://127.0.0.1:8080");
    rig.Start();
    EXPECT_EQ(std::make_tuple(rig.btnOnOff.caption, rig.btnOnOff.backColor, rig.btnOnOff.backOver, rig.tmr.enabled,
                              rig.frm.visible),
              std::make_tuple("OFF", 192u, 192u, false, true));
    EXPECT_EQ(rig.frm.caption, "Vantorel - -1 attempts intercepted") << "the stored count, no blank before its sign";
    EXPECT_EQ(StoredSetting(rig.registry, kHkeyCurrentUser, "State"), "0");
    EXPECT_EQ(rig.Ticks(3), (Icons{kBright, kDark, kBright}));

    rig.btnOnOff.SetValue(true);  // the button flips itself before it reports the click (the padlock: tests/e2e/)
    rig.form.BtnOnOffClick();
    EXPECT_EQ(std::make_tuple(rig.btnOnOff.caption, rig.btnOnOff.backColor, rig.btnOnOff.backOver),
              std::make_tuple("ON", 0xFF00u, 0xFF00u));

    // A teardown writes the count without the blank; the next tick puts it back.
    rig.table.rows = {Row(kTcpStateEstablished, kListed)};
    rig.form.TmrTick();
    EXPECT_EQ(rig.desktop.tray.back().tip, "Vantorel - 0 attempts intercepted");
    rig.form.TimerTick();
    EXPECT_EQ(rig.desktop.tray.back().tip, "Vantorel -  0 attempts intercepted");

    rig.desktop.events.clear();  // help opened by the desktop's shell: tests/e2e/; without one the user is told
    rig.desktop.openFailure = "IShellWindows::FindWindowSW failed";
    rig.btnO[kBtnHelp].UserClick();
    rig.btnO[kBtnExit].UserClick();
    rig.form.QueryUnload();  // the window's destruction, which the end brings, unloads nothing again
    EXPECT_EQ(rig.desktop.events, (std::vector<std::string>{"open http://127.0.0.1:8080/vt/help.php",
                                                            "MessageBox Help 48 4660", "Tray 2", "End"}));
    EXPECT_EQ(rig.desktop.texts, (std::vector<std::string>{std::string(kHelpNotOpenedText) +
                                                           "http://127.0.0.1:8080/vt/help.php\n\n"
                                                           "(IShellWindows::FindWindowSW failed)"}));
    EXPECT_FALSE(rig.tmr.enabled || rig.timer.enabled) << "both timers stopped";
}

TEST(Guard, SweepsNeverNestAndAModalWindowOpenedInTheMiddleOfASweepNeverPausesTheGuard) {
    MainRig rig;
    rig.Put(kHkeyCurrentUser, "State", "1");
    rig.Start();
    rig.table.rows = {Row(5, kUnlisted), Row(5, kListed), Row(5, kUnlisted)};
    // A tick that the running sweep's own yield takes is dropped. The click on "&Options" reaches
    // the window while the first sweep lets messages run; the options window's own loop then ticks
    // three times while it is open.
    rig.pump.onPump = [&] {
        if (rig.pump.pumps == 1) rig.btnO[kBtnOptions].UserClick();
        if (rig.pump.pumps == 2) rig.pump.OwnTick([&] { rig.form.TmrTick(); });
    };
    std::vector<std::int32_t> counts;
    rig.desktop.onOptions = [&] {
        for (int tick = 0; tick < 3; ++tick) {
            rig.form.TmrTick();
            counts.push_back(rig.form.guard().AttemptCount());
        }
    };
    rig.form.TmrTick();
    EXPECT_EQ(counts, (std::vector<std::int32_t>{1, 2, 3})) << "each tick tears the listed row down";
    EXPECT_EQ(rig.form.guard().SweepsRun(), 4u);
    EXPECT_EQ(rig.form.guard().AttemptCount(), 3) << "the held sweep never looks at another row";
    EXPECT_FALSE(rig.form.guard().Sweeping());
}

TEST(StartUp, MissingDefinitionsAreReportedAndTheUpdatesWindowOpensBeforeTheTrayIcon) {
    // Both messages and the updates window are proved on the real program (tests/e2e/); here their
    // order before the tray icon, and a file the updates window installed read without the second one.
    MainRig updated;
    updated.files.files.clear();
    updated.Put(kHkeyLocalMachine, "Server", "https://updates.example.org");
    updated.desktop.onOptions = [&] { updated.files.files[kDefinitionsPath] = "67305985\n"; };
    updated.Start();
    EXPECT_EQ(updated.desktop.events,
              (std::vector<std::string>{"MessageBox Definitions Error 16 4660", "Options 1", "Tray 0"}));
    EXPECT_EQ(updated.desktop.texts,
              (std::vector<std::string>{
                  "Reading definitions, installation corrupted re-install at https://updates.example.org/"}));
    EXPECT_GE(FindDefinition(updated.form.guard().blocklist().Definitions(), "67305985"), 0);

    MainRig unreadable;  // a file that cannot be read is reported like a missing one
    unreadable.files.unreadable.insert(kDefinitionsPath);
    unreadable.Start();
    EXPECT_EQ(unreadable.desktop.texts,
              (std::vector<std::string>{
                  std::string(kDefinitionsErrorText) + "http://www.vantorel.com/\n\n" + kUnreadableDefinitionsText,
                  kStillUnreadableText}));
    EXPECT_EQ(unreadable.form.guard().blocklist().Definitions().size(), 0u);
}

// Notes every interception with the count it brought.
struct InterceptionLog final : InterceptionObserver {
    void Intercepted(const Interception& interception, std::int32_t count) override {
        seen.push_back(interception);
        counts.push_back(count);
    }
    std::vector<Interception> seen;
    std::vector<std::int32_t> counts;
};

TEST(SweepConnections, ReportsEachTeardownSkipsRowsBeingDeletedStopsOnAQuitAndSurvivesAFailedFetch) {
    MainRig rig;
    rig.Put(kHkeyCurrentUser, "Attempts", "2147483646");
    rig.Start();
    InterceptionLog log;
    rig.form.guard().AddObserver(log);
    const SweepResult& last = rig.form.guard().Sweep().LastSweep();

    rig.table.failWith = 87;
    rig.form.TmrTick();
    EXPECT_FALSE(last.fetched);
    rig.table.failWith = platform::kNoError;

    // The first row already going is skipped, the second torn down; asked to quit while the third
    // waits (and only then), the sweep stops there.
    platform::TcpConnection listed = Row(kTcpStateEstablished, kListedNegative);
    rig.table.rows = {Row(platform::kTcpStateDeleteTcb, kListedNegative), listed, Row(kTcpStateEstablished, kListed)};
    int yields = 0;
    rig.pump.onPump = [&] { rig.pump.quitting = ++yields == 3; };
    const auto before = std::chrono::system_clock::now();
    rig.form.TmrTick();
    EXPECT_EQ(rig.table.entries.size(), 1u);
    ASSERT_EQ(log.seen.size(), 1u);
    const Interception& seen = log.seen[0];
    EXPECT_EQ(std::make_tuple(seen.localAddr, seen.localPort, seen.remoteAddr, seen.remotePort, seen.processId, seen.list),
              std::make_tuple(0x0100000Au, 0x3930u, kListedNegative, 0x5000u, 4242u, std::string("sw2.def")));
    EXPECT_GE(seen.time, before);
    EXPECT_LE(seen.time, std::chrono::system_clock::now());

    // The count each observer hears is the stored one, and it wraps past the largest number.
    rig.pump.onPump = nullptr;
    rig.pump.quitting = false;
    rig.table.rows = {listed};
    rig.form.TmrTick();
    EXPECT_EQ(log.counts, (std::vector<std::int32_t>{2147483647, INT32_MIN}));
    EXPECT_EQ(StoredSetting(rig.registry, kHkeyCurrentUser, "Attempts"), "-2147483648");
    EXPECT_EQ(rig.frm.caption, "Vantorel - -2147483648 attempts intercepted");
}

TEST(Blocklist, RangeListsAnswerFirstWithTheLabelTheAllowListOverridesBothAndEachPartIsReplacedAlone) {
    MainRig rig;
    rig.Start();  // sw2.def: 1.2.3.4 and 10.0.0.200
    InterceptionLog log;
    rig.form.guard().AddObserver(log);
    std::vector<ListReport> reports;
    auto load = [&](const std::string& list) {
        rig.files.files[kFolder + "\\lists\\level1.p2p"] = list;
        return LoadLists(rig.files, kFolder + "\\lists", kFolder + "\\allow.txt", {}, reports);
    };
    rig.files.folders.insert(kFolder + "\\lists");
    rig.files.files[kFolder + "\\allow.txt"] = "1.2.3.4\n10.0.0.7/32\n";
    rig.form.guard().ReplaceLists(load("Corp:10.0.0.0-10.0.0.255\nTest net:192.0.2.0-192.0.2.255\nBogons:0.0.0.0-0.255.255.255\n"));

    // Table addresses: 192.0.2.9 is 0x090200C0; the same bytes the other way round are 9.2.0.192.
    const std::uint32_t host = 0x090200C0;
    const Blocklist& in = rig.form.guard().blocklist();
    auto answer = [&](std::uint32_t remote) {
        BlockMatch match = in.Blocks(remote);
        return std::string(match.list) + "|" + std::string(match.label);
    };
    EXPECT_EQ(answer(kListedNegative), "level1.p2p|Corp") << "in both: the range list answers";
    EXPECT_EQ(answer(host), "level1.p2p|Test net");
    EXPECT_EQ(answer(0xC0000209), "|") << "byte order";
    EXPECT_EQ(answer(0x0700000A), "|") << "allowed inside a listed range";
    EXPECT_EQ(answer(kListed), "|") << "allowed although sw2.def lists it";
    EXPECT_EQ(answer(0x01000000), "level1.p2p|Bogons");
    EXPECT_EQ(answer(0), "|") << "a listener's remote end 0.0.0.0 is no connection to block";

    // A new sw2.def keeps the same range set in force (no copy); new range lists keep sw2.def.
    const ListSet* set = in.Lists().get();
    rig.form.guard().ReplaceDefinitions(DefinitionList::FromText(std::to_string(static_cast<std::int32_t>(kUnlisted))));
    EXPECT_EQ(std::make_tuple(in.Lists().get(), answer(kUnlisted), answer(host)),
              std::make_tuple(set, std::string("sw2.def|"), std::string("level1.p2p|Test net")));
    const DefinitionList* definitions = &in.Definitions();
    rig.form.guard().ReplaceLists(nullptr);
    EXPECT_EQ(std::make_tuple(&in.Definitions(), answer(host), answer(kListed)),
              std::make_tuple(definitions, std::string("|"), std::string("|")));

    // Lists put in force while the sweep yields apply from the next row on, for the same host too;
    // a teardown tells the list and the label, and the history names both.
    rig.table.rows = {Row(kTcpStateEstablished, host), Row(kTcpStateEstablished, host),
                      Row(kTcpStateEstablished, kUnlisted)};
    int yields = 0;
    rig.pump.onPump = [&] {
        if (++yields == 2) rig.form.guard().ReplaceLists(load("Test net:192.0.2.0-192.0.2.255\n"));
    };
    rig.form.TmrTick();
    ASSERT_EQ(log.seen.size(), 2u);
    EXPECT_EQ(std::make_tuple(log.seen[0].remoteAddr, log.seen[0].label, EntryOf(log.seen[0], "").list),
              std::make_tuple(host, std::string("Test net"), std::string("level1.p2p: Test net")));
    EXPECT_EQ(EntryOf(log.seen[1], "").list, "sw2.def");
}

// Processes by id: their start time and program.
class FakeProcesses final : public platform::Processes {
public:
    std::map<std::uint32_t, std::pair<std::uint64_t, std::string>> running;
    std::optional<std::uint64_t> StartTime(std::uint32_t pid) override {
        return running.count(pid) ? std::optional(running[pid].first) : std::nullopt;
    }
    std::string ProgramPath(std::uint32_t pid) override { return running.count(pid) ? running[pid].second : ""; }
};

TEST(HistoryRecorder, NamesEachProcessByIdAndStartTimeUnknownOwnersAsSuchAndAFailingDiskNeverStopsTheGuard) {
    MainRig rig;
    rig.Start();
    FakeProcesses processes;
    processes.running[4242] = {1, "C:\\mail.exe"};
    std::vector<std::string> told;
    HistoryLog log(rig.files, "C:\\Vantorel", [&](const std::string& text) { told.push_back(text); });
    HistoryRecorder recorder(processes, log);
    rig.form.guard().AddObserver(recorder);
    platform::TcpConnection ownerless = Row(kTcpStateEstablished, kListed), gone = ownerless;
    ownerless.owningPid = 0;
    gone.owningPid = 77;
    rig.table.rows = {Row(kTcpStateEstablished, kListed), ownerless, gone};
    const std::string cut = std::string(kHistoryHeader) + "\r\n2026-12-07T23:26:54Z,10.0.0.1,1,1.2.3.4,80,1,a,sw2.d";
    rig.files.files["C:\\Vantorel\\history.csv"] = cut;  // a write the program's end cut short
    rig.form.TmrTick();
    EXPECT_EQ(rig.files.files["C:\\Vantorel\\history.1.csv"], cut) << "put aside, never joined by a new line";
    processes.running[4242] = {2, "C:\\game.exe"};  // the id given to a new process
    rig.table.rows.resize(1);
    rig.form.TmrTick();

    const std::string& file = rig.files.files["C:\\Vantorel\\history.csv"];
    std::size_t at = 0;
    std::string programs;
    for (HistoryEntry entry; at < file.size();) {
        if (!ReadHistoryRecord(file, at, entry)) continue;  // the header
        programs += std::to_string(entry.processId) + " " + entry.program + "; ";
        EXPECT_EQ(HistoryFields(entry)[1] + ":" + HistoryFields(entry)[2] + " " + HistoryFields(entry)[3] + ":" +
                      HistoryFields(entry)[4] + " " + entry.list,
                  "10.0.0.1:12345 1.2.3.4:80 sw2.def");
    }
    EXPECT_EQ(programs, "4242 C:\\mail.exe; 0 unknown; 77 unknown; 4242 C:\\game.exe; ");

    // A full disk: told once, the count goes on; the first line after it is written again.
    rig.files.writeFails = platform::FileError{112, "There is not enough space on the disk."};
    rig.files.writeFailsAt = file.size();
    rig.form.TmrTick();
    rig.form.TmrTick();
    EXPECT_EQ(told, std::vector<std::string>{"cannot write C:\\Vantorel\\history.csv: There is not enough space on "
                                             "the disk."});
    EXPECT_EQ(rig.form.guard().AttemptCount(), 6);
    const std::size_t before = file.size();
    rig.files.writeFails.reset();
    rig.form.TmrTick();
    EXPECT_GT(file.size(), before);
}

}  // namespace
}  // namespace vantorel
