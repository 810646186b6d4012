// Counts the keyboard bells rung on an X display (XKB bell events), on a connection of its own so
// that the events a test reads elsewhere are left alone.
#pragma once

#include <X11/Xlib.h>

#include <string>

class BellCounter {
  public:
    explicit BellCounter(const std::string& displayName);
    ~BellCounter();
    BellCounter(const BellCounter&) = delete;
    BellCounter& operator=(const BellCounter&) = delete;

    // False when the display or its keyboard extension could not be had.
    bool ready() const { return display_ != nullptr; }
    // The bells rung since the last call (or since the counter was made).
    int take();
    // Waits up to `milliseconds` for at least one bell; true when one rang.
    bool rings(int milliseconds);

  private:
    Display* display_ = nullptr;
    int bellEvent_ = 0;
};
