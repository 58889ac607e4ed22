// FrmMain, the main window's logic: start-up in the stored state, the ON/OFF switch's look, the
// five buttons of the BtnO array, going to the tray when minimised, the unload order, the
// once-a-second status light and the missing-definitions flow of start-up. It owns the guard and
// is one of its observers: each interception's count goes into the caption and the tray tip.
//
// The window's controls come in as platform widgets, so the same logic runs on the Win32 controls
// and on fakes; what it asks of the program around it (the options window, the program's end) comes
// in as its host.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "guard/guard.h"
#include "guard/interception.h"
#include "platform/shell.h"
#include "platform/notify_area.h"
#include "platform/widgets.h"

namespace vantorel {

inline constexpr std::uint32_t kTimerInterval = 1000;
inline constexpr std::uint32_t kOnColour = 0x00FF00;   // 65280, green
inline constexpr std::uint32_t kOffColour = 0x0000C0;  // 192, dark red
inline constexpr const char* kHelpPage = "/vt/help.php";
inline constexpr const char* kDefinitionsErrorTitle = "Definitions Error";
inline constexpr const char* kDefinitionsErrorText = "Reading definitions, installation corrupted re-install at ";
inline constexpr const char* kNoDefinitionsText =
    "The definitions file sw2.def is still missing. Vantorel carries on without definitions and intercepts "
    "nothing until they are installed (Updates).";
// Added to the messages when sw2.def is there but cannot be used.
inline constexpr const char* kUnreadableDefinitionsText =
    "The definitions file sw2.def could not be read: it is locked by another program, not readable with "
    "your rights, a folder, or larger than 256 MB.";
inline constexpr const char* kStillUnreadableText =
    "The definitions file sw2.def still cannot be read. Vantorel carries on without definitions and intercepts "
    "nothing until they are installed (Updates).";
inline constexpr const char* kTrayTipMinimised = "Vantorel";
inline constexpr const char* kGuardTitle = "Vantorel";
inline constexpr const char* kHelpTitle = "Help";
inline constexpr const char* kHelpNotOpenedText =
    "The help page could not be opened in your web browser. To read it, open this address in your browser "
    "yourself:\n\n";
inline constexpr const char* kTimerRefusedText =
    "The guard could not be switched on: Windows refused to start its sweep timer (SetTimer, error ";

// BtnO indexes.
enum BtnOIndex : int { kBtnTray = 0, kBtnExit = 1, kBtnHelp = 2, kBtnUpdates = 3, kBtnOptions = 4 };
// Lights indexes.
enum LightIndex : int { kLightDark = 0, kLightBright = 1, kLightPadlock = 2 };

// The tray icon's menu: its commands, and one item of it (command 0: a separator). Captions are UTF-8.
enum TrayMenuCommand : int {
    kMenuOpen = 1,
    kMenuProtection = 2,
    kMenuHistory = 3,
    kMenuOptions = 4,
    kMenuUpdates = 5,
    kMenuExit = 6,
    kMenuLists = 7,
};
struct TrayMenuItem {
    int command = 0;
    std::string caption;
    bool isDefault = false;
};
inline constexpr std::uint32_t kTrayRightButtonDown = 0x204, kTrayRightButtonUp = 0x205, kTrayRightDoubleClick = 0x206;

// The program around the main window.
class FrmMainHost {
public:
    FrmMainHost() = default;
    FrmMainHost(const FrmMainHost&) = delete;
    FrmMainHost& operator=(const FrmMainHost&) = delete;
    virtual ~FrmMainHost() = default;

    // Loads the options window with frame `frameIndex` visible (0 options, 1 updates, which also
    // gets the caption "Updates"; 2 the range lists, caption "Lists") and shows it modally owned by
    // `owner`; returns when it has closed.
    virtual void ShowOptionsModal(platform::WindowHandle owner, int frameIndex) = 0;
    // Ends the program: every window closes and the process exits.
    virtual void EndProgram() = 0;
    // Opens the history window, or raises it when it is open.
    virtual void ShowHistory() = 0;
    // Shows `items` as a popup menu at the pointer, owned by `owner`, and returns the command chosen
    // (0: the menu was dismissed).
    virtual int TrackTrayMenu(platform::WindowHandle owner, const std::vector<TrayMenuItem>& items) = 0;
};

struct FrmMainPlatform {
    GuardPlatform guard;
    platform::WindowManager& windows;
    platform::NotifyArea& tray;
    platform::Shell& shell;
    FrmMainHost& host;
};

struct FrmMainControls {
    platform::Window& frmMain;
    platform::Switch& btnOnOff;
    platform::Timer& tmr;
    platform::Timer& timer;
    std::array<platform::Button*, 5> btnO;  // "&Tray", "&Exit", "&Help", "&Updates", "&Options"
    std::array<platform::Frame*, 2> uf;     // "Update", "Options"
    std::array<platform::Label*, 2> l;
    std::array<platform::IconHandle, 3> lights;  // dark bulb, lit bulb, padlock
};

class FrmMain final : private InterceptionObserver {
public:
    // Wires the buttons' clicks to BtnOClick.
    FrmMain(FrmMainPlatform platform, FrmMainControls controls, std::string programFolder);
    // The controls' handlers hold on to this object.
    FrmMain(const FrmMain&) = delete;
    FrmMain& operator=(const FrmMain&) = delete;

    // Start-up: false when another instance runs (the caller then ends, having shown nothing).
    bool Initialize() { return guard_.Initialize(); }
    // The rest of start-up, in this order so that no sweep can run before the list is loaded: the
    // instance claimed, the window placed and shown, the stored state on the switch, the
    // definitions (or their missing flow), the stored count (shown, with the tray icon), the state
    // applied, the status timer started.
    void Load();

    // Applies the switch's Value to its look and to the guard. When the sweep timer cannot be
    // started the switch goes back to OFF and a message says why.
    void Toggle();

    // The handlers of the window's events.
    void BtnOClick(int index);
    void BtnOnOffClick() { Toggle(); }
    void TmrTick() { guard_.TmrTick(); }
    void TimerTick();
    void Resize();
    // A notification of the tray icon: `code` is the mouse message that happened over it. The right
    // button's release opens the tray menu (and runs what is chosen); the right button does nothing
    // else; every other click raises the window (TrayMouseNotification).
    void TrayNotification(std::uint32_t code);
    // The tray menu as it is now: "Open Vantorel" (the default), the switch's opposite, "History…",
    // "Options…", "&Lists…" (its access key L), "Check for updates…", a separator, "Exit".
    std::vector<TrayMenuItem> TrayMenu() const;
    // What a menu command does: the same as the window's own buttons and switch.
    void MenuCommand(int command);
    // The icon came back to a fresh notification area (the taskbar restarted): add it again.
    void TaskbarCreated();
    // A close request (title bar, system menu, the system): unloads the window.
    void QueryUnload() { Unload(); }
    // Removes the tray icon, stops both timers and ends the program. Runs once; later calls (the
    // window's own destruction after the end was asked for) do nothing.
    void Unload();

    // "Definitions Error", then the updates window; when no list is in force after it has closed
    // (the update installed none, and the file still cannot be read), a second message says the
    // program carries on without definitions. A file that is there but cannot be used gets the same
    // flow, its messages saying so.
    void DefinitionsMissing(DefinitionsRead read);

    // The help page's address: the web server's base address + "/vt/help.php". "&Help" opens it with
    // the desktop user's rights; when the shell cannot do that, a message gives the address (the
    // program runs elevated, and a browser is never started with its rights).
    std::string HelpAddress() const;

    bool Unloaded() const { return unloaded_; }
    Guard& guard() { return guard_; }

private:
    // Start-up read the stored count: show it and put the program's icon in the notification area.
    void CountLoaded(std::int32_t count);
    // A teardown was accepted: the count in the caption and the tray tip at once.
    void Intercepted(const Interception& interception, std::int32_t count) override;

    FrmMainPlatform platform_;
    FrmMainControls controls_;
    std::string programFolder_;
    Guard guard_;
    std::int32_t lightPhase_ = 0;
    bool unloaded_ = false;
};

}  // namespace vantorel
