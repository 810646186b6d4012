// Turning the idle watcher on and off for the user, as `kestrova --idle` and the settings sheet's
// row do it: on stores the minutes, writes the autostart entry and starts the watcher in this
// session (or has the running one take the new minutes); off removes the entry and stops the
// watcher, and keeps the minutes. Nothing of the desktop's own settings changes.
#pragma once

#include <string>

struct IdleSwitchOutcome {
    int status = 0;      // 0 done, 1 refused or not (wholly) done
    std::string message; // one line for the user
};

// Why this process must not turn the watcher on or off, as a clause ("this is meant for your own
// account: ..."): it runs under sudo for another user, or the entry's or the settings' place
// belongs to another account. Empty when it may.
std::string idleSwitchRefusal();

// `minutes` must be in range (isIdleMinutes); a refusal changes nothing.
IdleSwitchOutcome turnIdleWatcherOn(int minutes);
IdleSwitchOutcome turnIdleWatcherOff();
