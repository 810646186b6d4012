// kestrova --xscreensaver-add and kestrova --xscreensaver-remove: Kestrova joins or leaves the
// list of hacks in the user's ~/.xscreensaver. The file is replaced in one step (a temporary file
// of its own name renamed over it, with the same permissions), so the XScreenSaver daemon, which
// reads it again whenever it changes, never sees half of it. A ~/.xscreensaver that is a symbolic
// link stays one: the change goes to the file it points at.
//
// XScreenSaver's settings program writes the same file and shares no lock with anyone: just before
// the rename the file must still be the one that was read, else it is read and edited again; a few
// changes in a row and the command gives up, leaving the file as the other program made it.
//
// The file is the running account's own: another account's file or home (root with a user's
// HOME) is left as it is, with a message.
#pragma once

#include <functional>
#include <optional>
#include <string>

enum class ListChange { Add, Remove };

struct ListChangeOutcome {
    int status = 0;
    std::string message; // one line for the user: standard output on success, else standard error
};

// Reads and edits no more often than this before it gives up on a file that keeps changing.
constexpr int kListEditAttempts = 5;

// Edits `userFile`; `systemFile` is XScreenSaver's own resource file, which gives the list to
// start from when the user has none. `beforeLastCheck` (for tests) runs in each attempt after the
// new content is ready and before the check that the file is still the one read; it gets the
// attempt's number from 0.
ListChangeOutcome changeXScreenSaverList(ListChange change, const std::string& userFile,
                                         const std::string& systemFile,
                                         const std::function<void(int)>& beforeLastCheck = {});

// When the command line is one of the two switches alone: does it, prints the outcome and gives
// the exit status.
std::optional<int> runXScreenSaverListSwitch(int argc, char** argv);

// Whether the command line is one of the two switches alone.
bool isXScreenSaverListSwitch(int argc, const char* const* argv);
