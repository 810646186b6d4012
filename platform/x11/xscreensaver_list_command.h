// kestrova --xscreensaver-add and kestrova --xscreensaver-remove: Kestrova joins or leaves the
// list of hacks in the user's ~/.xscreensaver. The file is replaced in one step (a temporary file
// renamed over it, with the same permissions), so the XScreenSaver daemon, which reads it again
// whenever it changes, never sees half of it.
#pragma once

#include <optional>
#include <string>

enum class ListChange { Add, Remove };

struct ListChangeOutcome {
    int status = 0;
    std::string message; // one line for the user: standard output on success, else standard error
};

// Edits `userFile`; `systemFile` is XScreenSaver's own resource file, which gives the list to
// start from when the user has none.
ListChangeOutcome changeXScreenSaverList(ListChange change, const std::string& userFile,
                                         const std::string& systemFile);

// When the command line is one of the two switches alone: does it, prints the outcome and gives
// the exit status.
std::optional<int> runXScreenSaverListSwitch(int argc, char** argv);
