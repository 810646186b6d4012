// Where a named single-instance lock lives on Linux; shared by the locks' takers and by the
// programs that only look whether a lock is held (the idle watcher and its switch).
#pragma once

#include <string>

// "Tavrenith Kestrova Mutex" -> "$XDG_RUNTIME_DIR/Tavrenith-Kestrova-Mutex.lock"; without a
// runtime folder, "<temp folder>/Tavrenith-Kestrova-Mutex-<uid>.lock".
std::string instanceLockPath(const char* name);

// Whether another process holds the lock file `path` (an flock); false when the file is missing
// or free. Never makes the file.
bool instanceLockHeld(const std::string& path);
