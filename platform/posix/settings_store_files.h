// Where a store key's settings file lives and how it is read and replaced.
#pragma once

#include <csignal>
#include <string>
#include <sys/types.h>

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config; false when there is no home.
bool userConfigFolder(std::string& folder);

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

// The file `path` names once symbolic links are followed; when the last link points at nothing,
// the path it points at (where a write through the link makes the file).
std::string followLinks(const std::string& path);

// Writes `text` with permissions `mode` to a new file of a name no other writer uses, beside
// `target` in its folder, flushed to the disk; its name, or empty when that fails.
std::string writeTemporaryBeside(const std::string& target, const std::string& text, mode_t mode);

// A stop signal that comes while a file is replaced waits on this thread until the replacement is
// whole: before the saver takes its stop signals (the settings are loaded first) their default
// action would end the process with the temporary file left behind.
class StopSignalsHeld {
  public:
    StopSignalsHeld();
    ~StopSignalsHeld();
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

  private:
    sigset_t before_;
};
