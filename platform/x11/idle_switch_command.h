// kestrova --idle MINUTES and kestrova --idle off: the idle watcher turned on, with the minutes of
// inactivity (1 to 120) after which it starts the saver, or off. Like the list commands it runs no
// saver, so the settings load without their write-back; on stores only the minutes.
#pragma once

#include <optional>

// Whether the command line starts with --idle (its value is checked when it runs).
bool isIdleSwitch(int argc, const char* const* argv);

// When the command line is --idle with its value: does it, prints the outcome (one line) and
// gives the exit status: 1 for a value out of range, not a number, missing or followed by more.
std::optional<int> runIdleSwitch(int argc, char** argv);
