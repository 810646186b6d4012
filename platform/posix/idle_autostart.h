// The idle watcher's XDG autostart entry, $XDG_CONFIG_HOME/autostart/kestrova-idle.desktop: the
// desktop starts the watcher with each session while it is there. Its presence is what "on"
// means; the user's desktop settings are never touched.
#pragma once

#include <string>

// Where the entry lives; empty when there is no home to put it in.
std::string idleAutostartEntryPath();

// One argument of an Exec line as desktop entries want it: in double quotes, with `"`, `` ` ``,
// `$` and `\` escaped inside, `%` doubled, then escaped as a string value.
std::string desktopExecArgument(const std::string& argument);

// The entry's text for the watcher program at `watcherPath` (absolute).
std::string idleAutostartEntryText(const std::string& watcherPath);

bool idleAutostartEntryPresent();

// Writes the entry in one step (a temporary file renamed over it), making the folder as needed;
// an entry that is a symbolic link stays one. False, with the reason in `error`, when it cannot.
bool writeIdleAutostartEntry(const std::string& watcherPath, std::string& error);

// Removes the entry; true also when there was none.
bool removeIdleAutostartEntry(std::string& error);
