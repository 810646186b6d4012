// Serialises the store between processes (flock on a lock file beside the settings file) and
// between threads of one process. A process may take the same lock again while it holds it.
#pragma once

#include <string>

enum class StoreLockResult {
    Held,     // this process alone may change the file until the lock is released
    ReadOnly, // no lock to be had (no lock file can be made here, or another process holds the
              // lock for too long): the file may be read, since it is only ever replaced whole,
              // but not written
};

// With `readOnly` no lock file is made or touched: the result is ReadOnly.
StoreLockResult acquireStoreLock(const std::string& lockFile, bool readOnly = false);
// Releases one acquisition; pass what acquireStoreLock returned.
void releaseStoreLock(const std::string& lockFile, StoreLockResult acquired);
