// The guard: what it enforces, the sweep timer, the count of attempts intercepted and who hears of
// each interception.
//
// The guard owns the blocklist (sw2.def and the range lists) and replaces it in one way only: a new
// blocklist is built aside from a new sw2.def (at start-up and after an update, ReplaceDefinitions)
// or new range lists (ReplaceLists) and the part in force of the other, then put in the old one's
// place at once, so a sweep never looks a row up in a half-built list. Each sweep timer tick runs one sweep; each teardown the system accepts grows the
// count, which is stored ("Attempts") and told, with the interception, to every observer. Whether
// it is on is stored as "State". It needs nothing of the user interface: the main window's logic
// drives start-up and shows the count as one of the observers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "guard/blocklist.h"
#include "guard/interception.h"
#include "guard/read_definitions.h"
#include "guard/sweep.h"
#include "platform/connection_table.h"
#include "platform/file_system.h"
#include "platform/message_pump.h"
#include "platform/registry.h"
#include "platform/window.h"

namespace vantorel {

inline constexpr std::uint32_t kTmrInterval = 55;
inline constexpr const char* kMutexName = "Vantorel";

struct GuardPlatform {
    platform::Registry& registry;
    platform::FileSystem& files;
    platform::ConnectionTable& table;
    platform::MessagePump& pump;
    platform::Instance& instance;
};

class Guard {
public:
    // `tmr` is the sweep timer; `programFolder` holds sw2.def.
    Guard(GuardPlatform platform, platform::Timer& tmr, std::string programFolder);
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    // False when another instance is already running: the caller then ends at once, having shown
    // and changed nothing.
    bool Initialize();
    // Holds the program's named mutex for the life of the process.
    void ClaimInstance();

    // The stored "State": whether the guard was on when the program last ran.
    bool StoredOn();
    // The stored "Attempts" becomes the count, which it answers.
    std::int32_t LoadCount();

    // Reads sw2.def once and, when it could be read, puts it in force.
    DefinitionsRead LoadDefinitions();
    // Puts `definitions` in force from the next row looked up on; answers how many definitions are
    // now in force.
    std::size_t ReplaceDefinitions(DefinitionList definitions);
    // Puts the range lists `lists` (the allow-list taken out) in force beside sw2.def from the next
    // row looked up on.
    void ReplaceLists(std::shared_ptr<const ListSet> lists);
    // A list was put in force since start (an empty file counts: it was read).
    bool DefinitionsLoaded() const { return definitionsLoaded_; }
    const Blocklist& blocklist() const { return blocklist_; }

    // Turns the guard on or off: stored as "State"; the sweep timer runs while it is on. Returns 0,
    // or the system's error when the sweep timer could not be started: the guard is then off and
    // "State" keeps what it held, so the next start tries again.
    std::uint32_t SetOn(bool on);

    // Tick of Tmr: one sweep. A tick that the running sweep's own yield takes from the queue is
    // dropped, so sweeps never nest. A tick taken by a loop running below that yield (a modal
    // window or message box opened from a click the sweep let through) finds the sweep held up for
    // as long as that window stays open: the held sweep gives way and a fresh one runs, so the guard
    // keeps sweeping every 55 ms whatever window is open.
    void TmrTick();

    // Unload: the sweep timer stops.
    void Unload();

    // `observer` hears of every interception from now on; it must outlive the guard's sweeps.
    void AddObserver(InterceptionObserver& observer) { observers_.push_back(&observer); }

    // The count of attempts intercepted: the stored count from start-up on, grown by the sweeps.
    std::int32_t AttemptCount() const { return attemptCount_; }

    const ConnectionSweep& Sweep() const { return sweep_; }
    bool Sweeping() const { return sweep_.Running(); }
    std::uint64_t SweepsRun() const { return sweepsRun_; }

private:
    // The one way to replace what the guard enforces.
    void Enforce(Blocklist next);
    void Intercepted(const Interception& interception);

    GuardPlatform platform_;
    platform::Timer& tmr_;
    std::string programFolder_;
    Blocklist blocklist_;
    bool definitionsLoaded_ = false;
    std::int32_t attemptCount_ = 0;
    std::vector<InterceptionObserver*> observers_;
    ConnectionSweep sweep_;
    std::uint64_t sweepsRun_ = 0;
};

}  // namespace vantorel
