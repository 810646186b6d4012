// Starts the full-screen saver (kestrova /s, the program beside the watcher) without waiting for
// it, and reaps it when it ends.
#pragma once

#include <string>
#include <sys/types.h>

class SaverLauncher {
  public:
    // `program`: KESTROVA_IDLE_SAVER when set (tests), else kestrova in the watcher's folder.
    SaverLauncher();

    const std::string& program() const { return program_; }
    // Starts the saver; false when it could not be started.
    bool start();
    // Whether the saver this launcher started still runs (not yet reaped).
    bool running() const { return child_ > 0; }
    // Reaps whatever children have ended (after SIGCHLD).
    void reap();

  private:
    std::string program_;
    pid_t child_ = -1;
};
