/*
 * Turns the idle watcher on and off in steps, each of which can end the run with status 1 and a
 * sentence for the user. Both directions ask idleSwitchRefusal before they touch anything. On goes
 * from the minutes to the autostart entry to this session's watcher; off removes the entry, then
 * stops the watcher. No state is kept here: the settings, the entry and the watcher's lock tell
 * what is on.
 */
#include "platform/posix/idle_switch.h"

#include "common/key_path.h"
#include "platform/posix/account_places.h"
#include "platform/posix/host_programs.h"
#include "platform/posix/idle_autostart.h"
#include "platform/posix/idle_setting.h"
#include "platform/posix/idle_watcher_control.h"
#include "platform/posix/settings_store_files.h"

namespace {

std::string minutesText(int minutes) {
    return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

// Ownership is judged where the links lead, while the message names the path as the user knows it.
// Empty means no objection.
std::string otherAccountsPlace(const std::string& path) {
    if (path.empty() || isOwnPlace(followLinks(path))) {
        return {};
    }
    const std::string owner = placeOwnerName(followLinks(path));
    return path + " belongs to the account " + owner + ", and this runs as " +
           runningAccountName() + "; run it as " + owner;
}

// Only for use before the first change, since the text promises that there was none.
IdleSwitchOutcome refused(const std::string& why) {
    return {1, "kestrova: " + why + ". Nothing was changed."};
}

} // namespace

std::string idleSwitchRefusal() {
    const std::string invokingUser = invokingUserName();
    if (!invokingUser.empty()) {
        return "this is meant for your own account: run it as " + invokingUser + ", without sudo";
    }
    const std::string entry = idleAutostartEntryPath();
    if (entry.empty()) {
        return "there is no home folder for the autostart entry";
    }
    std::string folder;
    std::string settings;
    const std::string entryRefused = otherAccountsPlace(entry);
    // One return for two cases: the entry's refusal, or, when the settings file has no location to
    // check, the empty string that lets the switch go on.
    if (!entryRefused.empty() || !settingsFileLocation(kKeyPath, folder, settings)) {
        return entryRefused;
    }
    return otherAccountsPlace(settings);
}

IdleSwitchOutcome turnIdleWatcherOn(int minutes) {
    if (const std::string why = idleSwitchRefusal(); !why.empty()) {
        return refused(why);
    }
    // Stored before the watcher is signalled or started below, because that is when it reads the
    // minutes.
    IdleMinutes.set(minutes);
    std::string error;
    if (!writeIdleAutostartEntry(programBesideThisOne(kIdleWatcherProgram), error)) {
        return {1, "kestrova: " + error + "; Kestrova does not start by itself."};
    }
    const std::string entry = idleAutostartEntryPath();
    // A running watcher reads the minutes again; else one starts now in this session.
    if (reloadIdleWatcher()) {
        return {0, "Kestrova now starts after " + minutesText(minutes) +
                       " of inactivity: the running idle watcher took the new time; it starts "
                       "with each session (" +
                       entry + ")."};
    }
    // The entry stays when the start fails, so later sessions still try; status 1 reports the half
    // that is missing.
    if (!startIdleWatcher()) {
        return {1, "kestrova: " + entry + " starts the idle watcher with each session, but it " +
                       "could not watch this one: run " +
                       programBesideThisOne(kIdleWatcherProgram) + " to see why."};
    }
    return {0, "Kestrova now starts after " + minutesText(minutes) +
                   " of inactivity: the idle watcher runs, and starts with each session (" + entry +
                   ")."};
}

IdleSwitchOutcome turnIdleWatcherOff() {
    if (const std::string why = idleSwitchRefusal(); !why.empty()) {
        return refused(why);
    }
    // Asked before the steps below, which would make both answers false. Either one counts as on,
    // such as a watcher running without an entry.
    const bool wasOn = idleAutostartEntryPresent() || idleWatcherRunning();
    std::string error;
    if (!removeIdleAutostartEntry(error)) {
        return {1, "kestrova: " + error + "."};
    }
    // The entry is already gone here, so even a watcher that does not end is not started by it
    // next session.
    if (!stopIdleWatcher()) {
        return {1, "kestrova: the autostart entry is removed, but the running idle watcher did "
                   "not end."};
    }
    if (!wasOn) {
        return {0, "Kestrova was not set to start by itself; nothing changed."};
    }
    return {0, "Kestrova no longer starts by itself: the autostart entry is removed and the idle "
               "watcher stopped; its wait, " +
                   minutesText(idleMinutesOrDefault()) + ", is kept for next time."};
}
