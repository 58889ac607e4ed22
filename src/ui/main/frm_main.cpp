/*
 * Drives the main window, its tray icon and its menu around a guard object that it observes. Load
 * sets the window up in a fixed order: it claims the instance, places and shows the window,
 * restores the switch, loads the definitions, shows the count, applies the switch and starts the
 * timer. Buttons, tray notifications and menu commands mostly funnel into BtnOClick, Toggle or the
 * host's option and history windows. Guard callbacks and timer ticks keep the caption, icon and
 * tray tip current, and Unload tears everything down once.
 */
#include "ui/main/frm_main.h"

#include <utility>

#include "guard/attempts.h"
#include "guard/read_definitions.h"
#include "settings/settings.h"
#include "ui/main/tray.h"

namespace vantorel {

FrmMain::FrmMain(FrmMainPlatform platform, FrmMainControls controls, std::string programFolder)
    : platform_(platform),
      controls_(controls),
      programFolder_(std::move(programFolder)),
      guard_(platform.guard, controls.tmr, programFolder_) {
    // The form registers itself so that the guard's interception callbacks reach Intercepted.
    guard_.AddObserver(*this);
    for (int i = 0; i < static_cast<int>(controls_.btnO.size()); ++i) {
        // Each handler captures its own index, and empty slots in btnO get no handler.
        if (controls_.btnO[i] != nullptr) controls_.btnO[i]->Click = [this, i] { BtnOClick(i); };
    }
}

void FrmMain::Load() {
    // The instance is claimed before anything is shown or loaded.
    guard_.ClaimInstance();

    platform::Window& frm = controls_.frmMain;
    // This centres the window: for a 1920-wide screen and a 600-wide window, x is (1920-600)/2 =
    // 660.
    frm.Move((platform_.windows.ScreenWidth() - frm.Width()) / 2,
             (platform_.windows.ScreenHeight() - frm.Height()) / 2);
    // The window is shown only when the tray setting is 0 or missing; otherwise it starts hidden
    // in the tray.
    if (ReadIntSetting(platform_.guard.registry, platform::kHkeyLocalMachine, kTrayValue, 0) == 0)
        frm.SetVisible(true);

    // The switch is restored from the stored state here, but it is applied only by the Toggle
    // below.
    controls_.btnOnOff.SetValue(guard_.StoredOn());

    DefinitionsRead read = guard_.LoadDefinitions();
    if (read != DefinitionsRead::Read) DefinitionsMissing(read);

    CountLoaded(guard_.LoadCount());
    Toggle();

    controls_.timer.SetInterval(kTimerInterval);
    controls_.timer.SetEnabled(true);
}

void FrmMain::Toggle() {
    bool on = controls_.btnOnOff.Value();
    // A nonzero result from SetOn forces the switch back to OFF, so the switch never shows ON
    // while the guard refused it.
    std::uint32_t error = guard_.SetOn(on);
    if (error != 0) {
        on = false;
        controls_.btnOnOff.SetValue(false);
    }
    std::uint32_t colour = on ? kOnColour : kOffColour;
    controls_.btnOnOff.SetBackColor(colour);
    // The hover colour is set as well, so the switch keeps the on or off colour under the mouse.
    controls_.btnOnOff.SetBackOver(colour);
    controls_.btnOnOff.SetCaption(on ? "ON" : "OFF");
    if (error != 0) {
        // The error number is placed inside the message text between kTimerRefusedText and the
        // closing sentence.
        platform_.shell.ShowMessage(controls_.frmMain.Handle(),
                                    kTimerRefusedText + std::to_string(error) +
                                        "). It stays OFF and intercepts nothing; click the switch to try again.",
                                    kGuardTitle, platform::kMbOk | platform::kMbIconExclamation);
    }
}

std::string FrmMain::HelpAddress() const { return ServerAddress(platform_.guard.registry) + kHelpPage; }

void FrmMain::BtnOClick(int index) {
    platform::Window& frm = controls_.frmMain;
    switch (index) {
        case kBtnTray: frm.SetVisible(false); break;
        case kBtnExit: Unload(); break;
        case kBtnHelp: {
            const std::string address = HelpAddress();
            const std::string failure = platform_.shell.OpenAsDesktopUser(address);
            if (!failure.empty())
                platform_.shell.ShowMessage(frm.Handle(), kHelpNotOpenedText + address + "\n\n(" + failure + ")",
                                            kHelpTitle, platform::kMbOk | platform::kMbIconExclamation);
            break;
        }
        // Updates and options open the same modal window, with index 1 and index 0 respectively.
        case kBtnUpdates: platform_.host.ShowOptionsModal(frm.Handle(), 1); break;
        case kBtnOptions: platform_.host.ShowOptionsModal(frm.Handle(), 0); break;
        default: break;
    }
}

void FrmMain::TimerTick() {
    platform::Window& frm = controls_.frmMain;
    // While tmr is disabled, each tick swaps the icon between dark and bright. lightPhase_
    // remembers which one was shown last. While tmr is enabled, the padlock is shown.
    if (!controls_.tmr.Enabled() && lightPhase_ > 0) {
        frm.SetIcon(controls_.lights[kLightDark]);
        lightPhase_ = 0;
    } else if (!controls_.tmr.Enabled()) {
        frm.SetIcon(controls_.lights[kLightBright]);
        lightPhase_ = 1;
    } else {
        frm.SetIcon(controls_.lights[kLightPadlock]);
    }
    // The tray tip is rewritten on every tick with the current attempt count.
    ModifyTrayIcon(platform_.tray, frm, StatusText(guard_.AttemptCount(), CountForm::BlankBeforeSign),
                   kTrayCallbackMessage);
}

void FrmMain::CountLoaded(std::int32_t count) {
    platform::Window& frm = controls_.frmMain;
    std::string status = StatusText(count, CountForm::BlankBeforeSign);
    frm.SetCaption(status);
    // The first tray icon is added here, with the window's current icon and the count as its tip.
    AddTrayIcon(platform_.tray, frm, frm.Icon(), status, kTrayCallbackMessage);
}

void FrmMain::Intercepted(const Interception&, std::int32_t count) {
    // An interception updates the caption and tray tip with the Plain count form, while the timer
    // and load paths use BlankBeforeSign.
    std::string status = StatusText(count, CountForm::Plain);
    controls_.frmMain.SetCaption(status);
    ModifyTrayIcon(platform_.tray, controls_.frmMain, status, kTrayCallbackMessage);
}

void FrmMain::TrayNotification(std::uint32_t code) {
    // The menu is shown only when the right button is released. The press and the double click are
    // ignored, so the menu does not open twice.
    if (code == kTrayRightButtonUp) {
        MenuCommand(platform_.host.TrackTrayMenu(controls_.frmMain.Handle(), TrayMenu()));
        return;
    }
    if (code == kTrayRightButtonDown || code == kTrayRightDoubleClick) return;
    TrayMouseNotification(controls_.frmMain, platform_.windows, platform_.guard.pump, code);
}

std::vector<TrayMenuItem> FrmMain::TrayMenu() const {
    const bool on = controls_.btnOnOff.Value();
    return {{kMenuOpen, "Open Vantorel", true},
            {kMenuProtection, on ? "Turn protection OFF" : "Turn protection ON"},
            {kMenuHistory, "History\u2026"},
            {kMenuOptions, "Options\u2026"},
            {kMenuLists, "&Lists\u2026"},
            {kMenuUpdates, "Check for updates\u2026"},
            {0, ""},
            {kMenuExit, "Exit"}};
}

void FrmMain::MenuCommand(int command) {
    platform::Window& frm = controls_.frmMain;
    switch (command) {
        // Open acts as a left click on the tray icon.
        case kMenuOpen: TrayMouseNotification(frm, platform_.windows, platform_.guard.pump, kTrayLeftButtonUp); break;
        case kMenuProtection:
            controls_.btnOnOff.SetValue(!controls_.btnOnOff.Value());  // as the switch's click
            Toggle();
            break;
        case kMenuHistory: platform_.host.ShowHistory(); break;
        case kMenuOptions: BtnOClick(kBtnOptions); break;
        case kMenuUpdates: BtnOClick(kBtnUpdates); break;
        // Lists opens the same options window as the buttons, with index 2.
        case kMenuLists: platform_.host.ShowOptionsModal(controls_.frmMain.Handle(), 2); break;
        case kMenuExit: BtnOClick(kBtnExit); break;
        default: break;
    }
}

void FrmMain::TaskbarCreated() {
    platform::Window& frm = controls_.frmMain;
    // This re-adds the tray icon with the current icon and caption, for when the taskbar is
    // created again.
    AddTrayIcon(platform_.tray, frm, frm.Icon(), frm.Caption(), kTrayCallbackMessage);
}

void FrmMain::Resize() {
    platform::Window& frm = controls_.frmMain;
    if (frm.State() == platform::WindowState::Minimized) {
        // When the window is minimised, the tray icon is added with the minimised tip.
        AddTrayIcon(platform_.tray, frm, frm.Icon(), kTrayTipMinimised, kTrayCallbackMessage);
        // BringToFront shows the window it raises (SWP_SHOWWINDOW), so the window is hidden after
        // it: minimising must end with the window in the tray, not back on the taskbar.
        BringToFront(platform_.windows, platform_.guard.pump, frm.Handle());
        frm.SetVisible(false);
    }
    // The size command is removed from the system menu on every resize, not only when the window
    // is minimised.
    platform_.windows.DeleteSystemMenuCommand(frm.Handle(), platform::kScSize);
}

void FrmMain::Unload() {
    // unloaded_ makes a second call, from the Exit button or menu, do nothing.
    if (unloaded_) return;
    unloaded_ = true;
    // The tray icon goes first, then the guard is unloaded and the timer stopped, before the host
    // ends the program.
    RemoveTrayIcon(platform_.tray, controls_.frmMain);
    guard_.Unload();
    controls_.timer.SetEnabled(false);
    platform_.host.EndProgram();
}

void FrmMain::DefinitionsMissing(DefinitionsRead read) {
    platform::WindowHandle owner = controls_.frmMain.Handle();
    // The message ends with the server address followed by "/", and unusable definitions get an
    // extra paragraph.
    std::string text = kDefinitionsErrorText + ServerAddress(platform_.guard.registry) + "/";
    if (read == DefinitionsRead::Unusable) text += std::string("\n\n") + kUnreadableDefinitionsText;
    platform_.shell.ShowMessage(owner, text, kDefinitionsErrorTitle, platform::kMbOk | platform::kMbIconStop);
    // Opens the options window with index 1, where an update can be installed while the message's
    // owner waits.
    platform_.host.ShowOptionsModal(owner, 1);
    // An update installed in that window is in force already; otherwise the file is read once more.
    if (guard_.DefinitionsLoaded()) return;
    read = guard_.LoadDefinitions();
    if (read == DefinitionsRead::Read) return;
    // The second message is an exclamation rather than a stop, and it differs for a file that is
    // still unusable and for one that is still missing.
    platform_.shell.ShowMessage(owner, read == DefinitionsRead::Unusable ? kStillUnreadableText : kNoDefinitionsText,
                                kDefinitionsErrorTitle, platform::kMbOk | platform::kMbIconExclamation);
}

}  // namespace vantorel
