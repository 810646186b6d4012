// What a desktop tells the watcher: the user has been idle for the armed time, or is active again.
// Each desktop's mechanism (mutter's idle monitor, the Wayland idle protocols, the X SYNC
// extension) is one source; the watcher waits on its descriptor and nothing else.
#pragma once

#include <cstdint>
#include <vector>

enum class IdleChange { Idle, Active };

class IdleSource {
  public:
    virtual ~IdleSource() = default;

    // For messages: "GNOME's idle monitor", "the Wayland compositor (ext_idle_notifier_v1)", ...
    virtual const char* name() const = 0;
    // Readable when the desktop has something to say.
    virtual int descriptor() const = 0;
    // Sends what is queued before the wait; false when the connection is gone.
    virtual bool flush() = 0;
    // Whether something already read waits to be dispatched (then dispatch without waiting).
    virtual bool hasQueued() { return false; }
    // Reads what arrived into `changes`, in order; false when the connection is gone.
    virtual bool dispatch(std::vector<IdleChange>& changes) = 0;
    // Counts the idle time anew against `milliseconds`; false when the desktop refused.
    virtual bool arm(uint32_t milliseconds) = 0;
};
