/*
 * Ties the sweep timer, the stored settings and the observers to one blocklist. The sweep is built
 * holding a reference to blocklist_ and a callback into Intercepted. Enforce assigns each new
 * blocklist into that same object, so the sweep sees it from its next lookup. Start-up calls
 * Initialize and ClaimInstance, then StoredOn, LoadCount and LoadDefinitions, before SetOn.
 */
#include "guard/guard.h"

#include <utility>

#include "guard/attempts.h"
#include "settings/settings.h"

namespace vantorel {

Guard::Guard(GuardPlatform platform, platform::Timer& tmr, std::string programFolder)
    : platform_(platform),
      tmr_(tmr),
      programFolder_(std::move(programFolder)),
      sweep_(platform.table, platform.pump, blocklist_, [this](const Interception& i) { Intercepted(i); }) {
    // Only the period is set here; the timer runs once SetOn(true) enables it.
    tmr_.SetInterval(kTmrInterval);
}

bool Guard::Initialize() { return !platform_.instance.PreviousInstance(); }

void Guard::ClaimInstance() { platform_.instance.CreateNamedMutex(kMutexName); }

bool Guard::StoredOn() { return ReadIntSetting(platform_.registry, platform::kHkeyCurrentUser, kStateValue, 0) != 0; }

std::int32_t Guard::LoadCount() {
    attemptCount_ = ReadIntSetting(platform_.registry, platform::kHkeyCurrentUser, kAttemptsValue, 0);
    return attemptCount_;
}

DefinitionsRead Guard::LoadDefinitions() {
    std::string text;
    DefinitionsRead read = ReadDefinitionsFile(DefinitionsPath(programFolder_), platform_.files, text);
    // Missing or Unusable leaves the blocklist in force and DefinitionsLoaded as they were.
    if (read == DefinitionsRead::Read) ReplaceDefinitions(DefinitionList::FromText(text));
    return read;
}

std::size_t Guard::ReplaceDefinitions(DefinitionList definitions) {
    Enforce(Blocklist(std::move(definitions), blocklist_.Lists()));
    definitionsLoaded_ = true;
    return blocklist_.Definitions().size();
}

void Guard::ReplaceLists(std::shared_ptr<const ListSet> lists) {
    Enforce(Blocklist(blocklist_.SharedDefinitions(), std::move(lists)));
}

void Guard::Enforce(Blocklist next) { blocklist_ = std::move(next); }

std::uint32_t Guard::SetOn(bool on) {
    std::uint32_t error = tmr_.SetEnabled(on);
    // A timer that could not change leaves the stored State untouched, so the next start tries the
    // same state again.
    if (error != 0) return error;
    OpenSettings(platform_.registry, platform::kHkeyCurrentUser)
        .SetRegistryValue(kStateValue, std::string(on ? "1" : "0"), platform::kRegSz);
    return 0;
}

void Guard::TmrTick() {
    // A tick delivered from inside the running sweep's own yield is dropped; any other tick starts
    // a run that takes over a held one.
    if (sweep_.Running() && platform_.pump.InOwnTimerTick()) return;
    ++sweepsRun_;
    sweep_.SweepConnections();
    for (InterceptionObserver* observer : observers_) observer->SweepEnded();
}

void Guard::Unload() { tmr_.SetEnabled(false); }

void Guard::Intercepted(const Interception& interception) {
    attemptCount_ = NextCount(attemptCount_);
    OpenSettings(platform_.registry, platform::kHkeyCurrentUser)
        .SetRegistryValue(kAttemptsValue, attemptCount_, platform::kRegSz);
    for (InterceptionObserver* observer : observers_) observer->Intercepted(interception, attemptCount_);
}

}  // namespace vantorel
