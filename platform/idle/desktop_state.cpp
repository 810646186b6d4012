/*
 * Answers yes-or-no questions about the session, three through the session bus and one through an
 * instance lock. Nothing is kept between calls, so each answer is the state at the time of asking.
 */
#include "platform/idle/desktop_state.h"

#include "platform/posix/instance_lock_path.h"

namespace {

// PowerDevil's policies: what an inhibition holds back. ChangeScreenSettings covers dimming,
// blanking and the screen saver.
constexpr uint32_t kPolicyChangeScreenSettings = 4;

} // namespace

bool screenLocked(SessionBus& bus) {
    // The second service is asked only when the first did not answer true; one of them is enough.
    return bus.askBoolean("org.gnome.ScreenSaver", "/org/gnome/ScreenSaver",
                          "org.gnome.ScreenSaver", "GetActive") ||
           bus.askBoolean("org.freedesktop.ScreenSaver", "/ScreenSaver",
                          "org.freedesktop.ScreenSaver", "GetActive");
}

bool plasmaInhibitsScreenSaving(SessionBus& bus) {
    return bus.askBoolean(
        "org.kde.Solid.PowerManagement.PolicyAgent", "/org/kde/Solid/PowerManagement/PolicyAgent",
        "org.kde.Solid.PowerManagement.PolicyAgent", "HasInhibition", &kPolicyChangeScreenSettings);
}

bool mateScreenSaverRuns(SessionBus& bus) {
    return bus.nameHasOwner("org.mate.ScreenSaver");
}

bool kestrovaSaverRunning() {
    // The lock is found by this name, so it has to stay the same as the one the running saver
    // uses.
    return instanceLockHeld(instanceLockPath("Tavrenith Kestrova Wayland Saver"));
}
