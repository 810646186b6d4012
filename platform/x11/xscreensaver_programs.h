// Kestrova's entry in the `programs` list of the user's ~/.xscreensaver: put in at the end of the
// list, or taken out, as an edit of the bytes that carry it and nothing else. An add followed by a
// remove gives back the bytes the file had.
#pragma once

#include "platform/x11/xscreensaver_resources.h"

#include <optional>
#include <string>
#include <vector>

// One hack of the list, as the daemon reads it: [-] [visual:] ["name"] command.
struct ProgramEntry {
    bool enabled = true;
    std::string visual;
    std::string command;
    size_t contentBegin = 0; // decoded offsets in the list's value: the entry without its spaces
    size_t contentEnd = 0;
    std::optional<size_t> lineBreak; // the "\n" that ends it, when one does
};

// The hacks of a `programs` value, blank entries left out.
std::vector<ProgramEntry> programEntries(const ResourceLine& programs);
// Runs kestrova, by name or by a path.
bool isKestrova(const ProgramEntry& entry);

struct ProgramsEdit {
    enum class Result {
        Changed,   // `file` holds the new content; none when the file is no longer needed
        Unchanged, // nothing to do; `note` may say why
        Refused,   // the file cannot be edited safely; `note` says why
    };
    Result result = Result::Unchanged;
    std::optional<std::string> file;
    std::string note;
};

// `userFile` is the user's file (none when there is no file); `systemFile` is XScreenSaver's own
// resource file, whose list a user's file without one starts from (none when unreadable).
ProgramsEdit addKestrova(const std::optional<std::string>& userFile,
                         const std::optional<std::string>& systemFile);
ProgramsEdit removeKestrova(const std::string& userFile,
                            const std::optional<std::string>& systemFile);
