// Where a store key's settings file lives and how it is read and replaced.
#pragma once

#include <string>

// The folder and file of a key path such as "Software\Tavrenith\Kestrova": the leading
// "Software" goes, the rest names folders under $XDG_CONFIG_HOME (default ~/.config) and the file,
// e.g. ~/.config/Tavrenith/Kestrova.reg. False for a path that would leave that folder.
bool settingsFileLocation(const char* keyPath, std::string& folder, std::string& file);

// Creates the folder and its parents as needed.
bool makeFolders(const std::string& folder);

enum class SettingsFileState {
    Missing,    // no file yet
    Ok,         // `text` holds the file
    Damaged,    // not a settings file (binary or enormous): read as empty, set aside on write
    Unreadable, // exists but cannot be read: neither read nor replaced
};
SettingsFileState readSettingsFile(const std::string& file, std::string& text);

// Writes `text` to a temporary file beside the file, flushes it to the disk and renames it over
// the file, so that a reader sees either the old or the new content, never a part. With
// `setAsideOld` the old file is first kept as <file>.damaged.
bool replaceSettingsFile(const std::string& file, const std::string& text, bool setAsideOld);
