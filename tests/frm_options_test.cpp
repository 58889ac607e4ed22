// The options window's logic where the real window cannot go: stored texts that are not exactly "1"
// or "yes", and a Task Scheduler that refuses the logon task. The real window on the real registry
// and Wine's scheduler, with real clicks, is tests/win32/options_updates_win32_test.cpp.
#include "ui/options/frm_options.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "fakes/fake_file_system.h"
#include "fakes/fake_http_transfer.h"
#include "fakes/fake_message_pump.h"
#include "fakes/fake_registry.h"
#include "fakes/fake_task_scheduler.h"
#include "fakes/fake_widgets.h"
#include "settings/settings.h"

namespace vantorel {
namespace {

using namespace vantorel::testing;

// The program path given to the form at construction, wrapped in double quotes; it is the command
// the logon task is expected to hold after a successful toggle.
constexpr const char* kQuotedExe = "\"C:\\vantorel.exe\"";

// The options window's logic on fakes; it is its own updates frame, where no check runs.
struct OptionsRig final : UpdateView {
    // The form is declared last, so every fake it is handed is already constructed when this
    // initializer runs; the message callback appends each text the form reports to `messages` in
    // order.
    OptionsRig()
        : form(
              OptionsServices{registry, scheduler, pump, disk, inet, fd1, fd2, fd3, signatures, nullptr},
              OptionsControls{{&f[0], &f[1]}, {&box[0], &box[1], &box[2]}, &close, &update, {&l[0], &l[1]}}, *this,
              UpdateTarget{"C:\\Vantorel", {1, 0}}, "C:\\vantorel.exe", [] {},
              [this](const std::string& m) { messages.push_back(m); }) {}
    // Every UpdateView call is a no-op because this rig never starts an update check; a yes/no
    // question is always answered no, and starting a program always fails.
    void SetBtnUpdateEnabled(bool) override {}
    void SetLCaption(int, const std::string&) override {}
    void ShowPb() override {}
    void ShowProgress(std::int16_t) override {}
    void MsgBoxExclamation(const std::string&, const std::string&) override {}
    void MsgBoxInformation(const std::string&, const std::string&) override {}
    bool MsgBoxYesNo(const std::string&, const std::string&) override { return false; }
    bool StartProgram(const std::string&, std::string&) override { return false; }
    // Both hashing and verification report failure for any input.
    struct NoSignatures final : platform::SignatureCheck {
        bool Sha256(const std::string&, std::string&) override { return false; }
        bool Verify(const std::string&, const std::string&, const std::string&) override { return false; }
    } signatures;

    // Reads one value under HKEY_LOCAL_MACHINE through the same fake registry the form writes to;
    // the tests treat an empty Variant as no stored value.
    Variant Read(const std::string& key, const std::string& name) {
        RegistryRoutines reg(registry);
        reg.hkey(platform::kHkeyLocalMachine);
        reg.KeyRoot(key);
        return reg.GetRegistryValue(name);
    }

    FakeRegistry registry;
    FakeFrame f[2];
    FakeCheckBox box[3];
    FakeButton close, update;
    FakeLabel l[2];
    FakeTaskScheduler scheduler;
    FakePump pump;
    FakeFileSystem disk;
    FakeHttpTransfer inet, fd1, fd2, fd3;
    std::vector<std::string> messages;
    FrmOptions form;
};

TEST(FrmOptions, OnlyExactStoredValuesCheckTheirBoxes) {
    using platform::kHkeyLocalMachine;
    // Each row gives the type stored for "Start", the texts for "Start", "Tray" and "Disable
    // Script Debugger", and the expected boxes as '0'/'1' in box order. The DWORD row stores the
    // four bytes 01 00 00 00, the little-endian 1.
    const std::tuple<std::int32_t, std::string, std::string, std::string, std::string> cases[] = {
        {platform::kRegSz, "1", " 1 ", "Yes", "010"},
        {platform::kRegDword, std::string("\1\0\0\0", 4), "1x", "yes", "001"},
    };
    for (const auto& [type, start, tray, debugger, boxes] : cases) {
        // A fresh rig for each row, so no registry values or task carry over between rows.
        OptionsRig rig;
        // Stores raw bytes with the given type, so values that are not exactly "1" or "yes" reach
        // the form unchanged.
        auto put = [&](std::int32_t root, const char* key, const char* name, const std::string& v, std::int32_t t) {
            rig.registry.PutRaw(root, key, name, t, {v.begin(), v.end()});
        };
        put(kHkeyLocalMachine, kSettingsKey, "Start", start, type);
        put(kHkeyLocalMachine, kSettingsKey, "Tray", tray, platform::kRegSz);
        // Type 1 is REG_SZ in Windows numbering; this value sits under the current user, not the
        // local machine.
        put(platform::kHkeyCurrentUser, kInternetExplorerMainKey, "Disable Script Debugger", debugger, 1);
        rig.form.Form_Load();
        std::string got;
        // Building one string covers all three boxes in a single comparison and shows which box
        // differs.
        for (const FakeCheckBox& box : rig.box) got += box.Value() ? '1' : '0';
        // The first expected digit is '0' in both rows because no logon task exists, even though
        // "Start" holds 1.
        EXPECT_EQ(got, boxes) << tray << " " << debugger << ": the first box follows the task, not \"Start\"";
    }
}

TEST(FrmOptions, StartWithWindowsThatTheSchedulerRefusesIsUndoneAndSaysWhy) {
    OptionsRig rig;
    // Load first so the later toggles pass through the form's handlers with their starting state
    // read.
    rig.form.Form_Load();
    // The fake fails the named call with this HRESULT and text; all three appear verbatim in the
    // expected message below.
    rig.scheduler.failure = {"ITaskFolder::RegisterTask", static_cast<std::int32_t>(0x80070005u), "Access is denied."};
    rig.box[0].UserToggle();  // on, refused
    EXPECT_FALSE(rig.box[0].Value()) << "the box shows unchecked again";
    // A refused registration leaves neither the Run entry nor "Start" written.
    EXPECT_TRUE(IsEmpty(rig.Read(std::string(kRunKey) + "\\", "Vantorel")));
    EXPECT_TRUE(IsEmpty(rig.Read(kSettingsKey, "Start")));

    // Clearing the failure lets this toggle register the task, so the next refusal is of the
    // deletion.
    rig.scheduler.failure = {};
    rig.box[0].UserToggle();  // on
    rig.scheduler.failure = {"ITaskFolder::DeleteTask", static_cast<std::int32_t>(0x80070005u), "Access is denied."};
    rig.box[0].UserToggle();  // off, refused: the task still starts the program
    // After a refused deletion the box, the task and "Start" all still say the program starts with
    // Windows.
    EXPECT_TRUE(rig.box[0].Value());
    EXPECT_EQ(rig.scheduler.tasks, (std::map<std::string, std::string>{{"Vantorel", kQuotedExe}}));
    EXPECT_EQ(rig.Read(kSettingsKey, "Start"), Variant(std::string("1")));
    // One message for each refusal, in the order they happened.
    EXPECT_EQ(rig.messages,
              (std::vector<std::string>{
                  "Vantorel cannot be set to start when Windows boots: the Task Scheduler refused its task "
                  "\"Vantorel\".\n\nITaskFolder::RegisterTask failed with HRESULT 0x80070005: Access is denied.",
                  "Vantorel still starts when Windows boots: the Task Scheduler refused its task \"Vantorel\".\n\n"
                  "ITaskFolder::DeleteTask failed with HRESULT 0x80070005: Access is denied."}));
}

}  // namespace
}  // namespace vantorel
