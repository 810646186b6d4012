// What the idle watcher's tests share: the watcher copied beside the saver copy a session runs,
// and a look at a folder's files to show that the watcher leaves them alone.
#pragma once

#include <string>
#include <vector>

// Copies kestrova-idle into the folder of `saverPath` (a session's copy of kestrova, which the
// watcher starts from its own folder) and returns the copy's path.
std::string copyWatcherBeside(const std::string& saverPath);

// Every file and folder under `folder` with its size and modification time, in order; empty
// when the folder does not exist.
std::vector<std::string> filesUnder(const std::string& folder);
