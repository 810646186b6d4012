/*
 * Turns the compositor's idle and resume events into IdleChange entries. connect finds a seat and
 * an idle protocol among the registry's globals, arm then asks for one notification on that seat,
 * and dispatch reads the events, whose listeners append to the caller's vector. When both
 * protocols are offered, the ext one is used throughout. A source is handed out only after connect
 * succeeded, so the other methods rely on a display, a seat and at least one notifier being there.
 */
#include "platform/idle/wayland_idle.h"

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"

#include <cerrno>
#include <cstring>
#include <wayland-client.h>

namespace {

class WaylandIdle final : public IdleSource {
  public:
    ~WaylandIdle() override {
        // The notification goes before the notifier it came from, and every object before the
        // display, since disconnecting frees the connection they all use. The null checks matter
        // because connect may have stopped at any step.
        release();
        if (extNotifier_ != nullptr) {
            ext_idle_notifier_v1_destroy(extNotifier_);
        }
        if (kdeIdle_ != nullptr) {
            org_kde_kwin_idle_destroy(kdeIdle_);
        }
        if (seat_ != nullptr) {
            wl_seat_destroy(seat_);
        }
        if (registry_ != nullptr) {
            wl_registry_destroy(registry_);
        }
        if (display_ != nullptr) {
            wl_display_disconnect(display_);
        }
    }

    bool connect(bool& answered) {
        display_ = wl_display_connect(nullptr);
        answered = display_ != nullptr;
        if (display_ == nullptr) {
            return false;
        }
        registry_ = wl_display_get_registry(display_);
        // Static because libwayland keeps the pointer to the listener and does not copy it, so it
        // must outlive this call. The listeners in arm are static for the same reason.
        static const wl_registry_listener listener = {onGlobal, onGlobalRemove};
        wl_registry_add_listener(registry_, &listener, this);
        // The registry announces its globals as events. The round trip waits until the compositor
        // has handled the request and runs onGlobal for each global, so the members tested below
        // are filled in by then.
        if (wl_display_roundtrip(display_) < 0) {
            return false;
        }
        return seat_ != nullptr && (extNotifier_ != nullptr || kdeIdle_ != nullptr);
    }

    const char* name() const override {
        return extNotifier_ != nullptr ? "the Wayland compositor (ext_idle_notifier_v1)"
                                       : "the Wayland compositor (org_kde_kwin_idle)";
    }
    int descriptor() const override { return wl_display_get_fd(display_); }
    // EAGAIN means the socket is full for now: the unsent requests stay in the buffer for a later
    // flush, so it does not count as a lost connection.
    bool flush() override {
        // Only dispatch() reads events, so nothing read waits unseen in the queue during the wait.
        return wl_display_flush(display_) >= 0 || errno == EAGAIN;
    }
    // Blocks until events come when none are queued, so call it once the descriptor is readable.
    // The listeners run inside wl_display_dispatch, and changes_ points to the caller's vector
    // just for that time. False means the connection has failed.
    bool dispatch(std::vector<IdleChange>& changes) override {
        changes_ = &changes;
        const bool alive = wl_display_dispatch(display_) >= 0;
        changes_ = nullptr;
        return alive;
    }
    bool arm(uint32_t milliseconds) override {
        // A new notification counts from now; the old one goes (a new time, or counting anew).
        release();
        if (extNotifier_ != nullptr) {
            extNotification_ =
                ext_idle_notifier_v1_get_idle_notification(extNotifier_, milliseconds, seat_);
            static const ext_idle_notification_v1_listener listener = {
                [](void* self, ext_idle_notification_v1*) {
                    static_cast<WaylandIdle*>(self)->note(IdleChange::Idle);
                },
                [](void* self, ext_idle_notification_v1*) {
                    static_cast<WaylandIdle*>(self)->note(IdleChange::Active);
                }};
            ext_idle_notification_v1_add_listener(extNotification_, &listener, this);
        } else {
            // Same contract as the ext branch, but this protocol takes the seat before the time.
            kdeTimeout_ = org_kde_kwin_idle_get_idle_timeout(kdeIdle_, seat_, milliseconds);
            static const org_kde_kwin_idle_timeout_listener listener = {
                [](void* self, org_kde_kwin_idle_timeout*) {
                    static_cast<WaylandIdle*>(self)->note(IdleChange::Idle);
                },
                [](void* self, org_kde_kwin_idle_timeout*) {
                    static_cast<WaylandIdle*>(self)->note(IdleChange::Active);
                }};
            org_kde_kwin_idle_timeout_add_listener(kdeTimeout_, &listener, this);
        }
        // The request is only buffered until here; without the flush the compositor would not
        // start counting before some later flush.
        return flush();
    }

  private:
    static void onGlobal(void* data, wl_registry* registry, uint32_t id, const char* interface,
                         uint32_t) {
        auto* self = static_cast<WaylandIdle*>(data);
        // The first seat announced is kept and further ones are ignored, so idleness is measured
        // on that seat alone. Version 1 is requested for each interface, which limits the events
        // and requests to those of the first version.
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && self->seat_ == nullptr) {
            self->seat_ =
                static_cast<wl_seat*>(wl_registry_bind(registry, id, &wl_seat_interface, 1));
        } else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
            self->extNotifier_ = static_cast<ext_idle_notifier_v1*>(
                wl_registry_bind(registry, id, &ext_idle_notifier_v1_interface, 1));
        } else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0) {
            self->kdeIdle_ = static_cast<org_kde_kwin_idle*>(
                wl_registry_bind(registry, id, &org_kde_kwin_idle_interface, 1));
        }
    }
    static void onGlobalRemove(void*, wl_registry*, uint32_t) {}

    // Events handled outside dispatch, when there is no vector to fill, are dropped.
    void note(IdleChange change) {
        if (changes_ != nullptr) {
            changes_->push_back(change);
        }
    }
    // Drops whichever notification is armed and clears its pointer, so it can be called
    // repeatedly: before the first arm it does nothing.
    void release() {
        if (extNotification_ != nullptr) {
            ext_idle_notification_v1_destroy(extNotification_);
            extNotification_ = nullptr;
        }
        if (kdeTimeout_ != nullptr) {
            org_kde_kwin_idle_timeout_release(kdeTimeout_);
            kdeTimeout_ = nullptr;
        }
    }

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    ext_idle_notifier_v1* extNotifier_ = nullptr;
    org_kde_kwin_idle* kdeIdle_ = nullptr;
    ext_idle_notification_v1* extNotification_ = nullptr;
    org_kde_kwin_idle_timeout* kdeTimeout_ = nullptr;
    std::vector<IdleChange>* changes_ = nullptr;
};

} // namespace

std::unique_ptr<IdleSource> connectWaylandIdle(bool& compositorAnswered) {
    auto source = std::make_unique<WaylandIdle>();
    // On failure the unique_ptr destroys the half-connected source, which closes whatever was
    // opened; compositorAnswered is already set by then.
    if (!source->connect(compositorAnswered)) {
        return nullptr;
    }
    return source;
}
