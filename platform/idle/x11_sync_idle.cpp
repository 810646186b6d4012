/*
 * Watches the X server's idle counter with two SYNC alarms and reports their firing as Idle and
 * Active changes. connect finds the counter, arm sets both alarms, and dispatch matches each alarm
 * event to the one that sent it. When arming finds the user already idle, the idle alarm is set
 * further out, and dispatch moves it back on the next input. Two separate functions look for the
 * property by which a running XScreenSaver can be recognised.
 */
#include "platform/idle/x11_sync_idle.h"

#include <X11/Xatom.h>
#include <X11/extensions/sync.h>
#include <cstring>

namespace {

bool hasProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The value itself does not matter, so at most one 32-bit unit is asked for, of whatever type.
    // For a missing property the call still succeeds but gives the type None, hence both tests
    // below.
    const int status = XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType,
                                          &type, &format, &count, &after, &data);
    if (data != nullptr) {
        XFree(data);
    }
    return status == Success && type != None;
}

// Splits the number into the two halves XSync wants: 300000 becomes high 0 and low 300000, while
// 4294967301 (2^32 + 5) becomes high 1 and low 5.
XSyncValue syncValue(int64_t value) {
    XSyncValue result;
    XSyncIntsToValue(&result, static_cast<unsigned int>(value & 0xffffffffu),
                     static_cast<int>(value >> 32));
    return result;
}

class X11SyncIdle final : public IdleSource {
  public:
    ~X11SyncIdle() override {
        if (display_ != nullptr) {
            // The alarms are destroyed while the connection is still open; an alarm that was never
            // created is None and is skipped.
            for (XSyncAlarm alarm : {idleAlarm_, activeAlarm_}) {
                if (alarm != None) {
                    XSyncDestroyAlarm(display_, alarm);
                }
            }
            XCloseDisplay(display_);
        }
    }

    bool connect(bool& opened) {
        display_ = XOpenDisplay(nullptr);
        opened = display_ != nullptr;
        if (display_ == nullptr) {
            return false;
        }
        int error = 0;
        int major = 0;
        int minor = 0;
        // Fills eventBase_, which dispatch needs to recognise alarm events, and XSyncInitialize
        // has to come before the other SYNC calls.
        if (!XSyncQueryExtension(display_, &eventBase_, &error) ||
            !XSyncInitialize(display_, &major, &minor)) {
            return false;
        }
        int count = 0;
        XSyncSystemCounter* counters = XSyncListSystemCounters(display_, &count);
        for (int i = 0; i < count; ++i) {
            if (std::strcmp(counters[i].name, "IDLETIME") == 0) {
                idleTime_ = counters[i].counter;
            }
        }
        if (counters != nullptr) {
            XSyncFreeSystemCounterList(counters);
        }
        return idleTime_ != None;
    }

    const char* name() const override { return "the X server (SYNC IDLETIME)"; }
    int descriptor() const override { return ConnectionNumber(display_); }
    bool flush() override {
        XFlush(display_);
        return true;
    }
    // Events that Xlib has already read into its queue, for instance while waiting for a reply, no
    // longer make the descriptor readable. Ask this before waiting on the descriptor, or such an
    // event could lie there unnoticed.
    bool hasQueued() override { return XPending(display_) > 0; }
    bool dispatch(std::vector<IdleChange>& changes) override {
        // Xlib ends the process on a lost connection (its I/O error handler): the watcher's
        // handler ends it cleanly instead, see idle_main.cpp.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            // Extension events are numbered from a base the server chooses at run time. The cast
            // below is valid only after this test.
            if (event.type != eventBase_ + XSyncAlarmNotify) {
                continue;
            }
            const auto& alarm = reinterpret_cast<const XSyncAlarmNotifyEvent&>(event);
            if (alarm.alarm == idleAlarm_) {
                changes.push_back(IdleChange::Idle);
            } else if (alarm.alarm == activeAlarm_) {
                changes.push_back(IdleChange::Active);
                // True only after arm found the user already idle. With a wait of 300000 and the
                // alarm put at 720000, the next idle period would otherwise be reported after 12
                // minutes instead of 5.
                if (idleAt_ != wait_) {
                    idleAt_ = wait_; // counting from the input now, as usual
                    setAlarm(idleAlarm_, XSyncPositiveTransition, idleAt_);
                }
            }
        }
        return true;
    }
    bool arm(uint32_t milliseconds) override {
        // Idle: the counter rises past the time. Active: it falls below it again, which only input
        // (or a reset) does, so it is told once after each idle. Armed when the user has been idle
        // that long already (a start, or new minutes, while away), it counts from now, as the
        // other desktops' notifications do: the counter would never rise past the time again.
        wait_ = milliseconds;
        idleAt_ = milliseconds;
        XSyncValue now;
        if (XSyncQueryCounter(display_, idleTime_, &now) && XSyncValueHigh32(now) == 0 &&
            XSyncValueLow32(now) >= milliseconds) {
            // With a wait of 300000 and a counter at 420000 the alarm goes to 720000, five minutes
            // from now. The sum is made in 64 bits because two 32-bit counts can exceed 32 bits.
            idleAt_ = static_cast<int64_t>(XSyncValueLow32(now)) + milliseconds;
        }
        setAlarm(idleAlarm_, XSyncPositiveTransition, idleAt_);
        // A negative transition fires as the counter drops from above the value to it or below.
        // For a wait of 300000 that is 299999, just under the point where the idle alarm fires.
        setAlarm(activeAlarm_, XSyncNegativeTransition, milliseconds - 1);
        XFlush(display_);
        return idleAlarm_ != None && activeAlarm_ != None;
    }

  private:
    void setAlarm(XSyncAlarm& alarm, XSyncTestType test, int64_t value) {
        XSyncAlarmAttributes attributes = {};
        attributes.trigger.counter = idleTime_;
        attributes.trigger.value_type = XSyncAbsolute;
        attributes.trigger.test_type = test;
        attributes.trigger.wait_value = syncValue(value);
        // A delta of zero leaves the wait value in place after the alarm fires, and with a
        // transition test the alarm stays active, so one pair of alarms serves every later idle
        // period.
        attributes.delta = syncValue(0);
        attributes.events = True;
        const unsigned long mask = XSyncCACounter | XSyncCAValueType | XSyncCATestType |
                                   XSyncCAValue | XSyncCADelta | XSyncCAEvents;
        // The alarm is taken by reference: the first call creates it and stores its id, later
        // calls change the same one, so the ids dispatch compares with stay valid across arm.
        if (alarm == None) {
            alarm = XSyncCreateAlarm(display_, mask, &attributes);
        } else {
            XSyncChangeAlarm(display_, alarm, mask, &attributes);
        }
    }

    Display* display_ = nullptr;
    int eventBase_ = 0;
    XSyncCounter idleTime_ = None;
    XSyncAlarm idleAlarm_ = None;
    XSyncAlarm activeAlarm_ = None;
    int64_t wait_ = 0;   // the idle time asked for
    int64_t idleAt_ = 0; // where the idle alarm is set now
};

} // namespace

std::unique_ptr<IdleSource> connectX11SyncIdle(bool& opened) {
    auto source = std::make_unique<X11SyncIdle>();
    if (!source->connect(opened)) {
        return nullptr;
    }
    return source;
}

bool xscreensaverRuns(Display* display) {
    // True asks for the atom only if it already exists, so the question does not itself create the
    // name on the server.
    const Atom version = XInternAtom(display, "_SCREENSAVER_VERSION", True);
    if (version == None) {
        return false; // no one ever named it on this server
    }
    const Window root = DefaultRootWindow(display);
    if (hasProperty(display, root, version)) {
        return true;
    }
    Window rootReturn = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    bool found = false;
    // Looks only at direct children of the root and stops at the first match. The list belongs to
    // the caller and is freed whether or not something was found.
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) {
            found = hasProperty(display, children[i], version);
        }
        if (children != nullptr) {
            XFree(children);
        }
    }
    return found;
}

// Uses a connection of its own, closed again before returning, so it needs no IdleSource.
bool xscreensaverRunsOnDisplay() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    const bool runs = xscreensaverRuns(display);
    XCloseDisplay(display);
    return runs;
}
