// After an idle that passed without a saver because an application held Plasma's inhibition (a
// film playing), the watcher listens for PowerDevil's InhibitionsChanged: once nothing inhibits
// any more while the user is still away, it counts the idle time anew, so the saver comes as it
// would have without the film.
#pragma once

#include "platform/idle/session_bus.h"

class PlasmaInhibitionEnd {
  public:
    explicit PlasmaInhibitionEnd(SessionBus& bus) : bus_(bus) {}
    ~PlasmaInhibitionEnd() { stop(); }
    PlasmaInhibitionEnd(const PlasmaInhibitionEnd&) = delete;
    PlasmaInhibitionEnd& operator=(const PlasmaInhibitionEnd&) = delete;

    // Starts listening; false when the bus cannot be asked.
    bool start();
    void stop();
    bool listening() const { return listening_; }
    // The bus descriptor to wait on while listening, and whether something read waits already.
    int descriptor() const;
    bool hasQueued() const;
    // Reads what came; true once the last inhibition is gone (listening has then stopped).
    bool ended();

  private:
    SessionBus& bus_;
    bool listening_ = false;
};
