// A window that keeps the session awake, as a video player's does: an xdg-shell toplevel, filled
// with one colour, holding a zwp_idle_inhibitor_v1 on its surface until the process is ended.
// Usage: kestrova-test-inhibitor [--no-inhibit]  (without the inhibitor: the same window, for
// the case that shows a window alone keeps nothing away).
#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
// The top byte is the unused one of XRGB8888, so captures show this as 0xc04020.
constexpr uint32_t kColour = 0xffc04020;

// These stay null until onGlobal binds them during main's first roundtrip; one still null
// afterwards means the compositor didn't announce it.
wl_compositor* compositor = nullptr;
wl_shm* shm = nullptr;
xdg_wm_base* wmBase = nullptr;
zwp_idle_inhibit_manager_v1* inhibitManager = nullptr;
bool configured = false;

void onGlobal(void*, wl_registry* registry, uint32_t id, const char* interface, uint32_t) {
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, id, &wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        shm = static_cast<wl_shm*>(wl_registry_bind(registry, id, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        wmBase =
            static_cast<xdg_wm_base*>(wl_registry_bind(registry, id, &xdg_wm_base_interface, 1));
    } else if (std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0) {
        inhibitManager = static_cast<zwp_idle_inhibit_manager_v1*>(
            wl_registry_bind(registry, id, &zwp_idle_inhibit_manager_v1_interface, 1));
    }
}
// Does nothing, but the slot must be filled: libwayland aborts when an event arrives for a null
// handler.
void onGlobalRemove(void*, wl_registry*, uint32_t) {}

// Builds the picture in shared memory: 320 x 4 = 1280 bytes a row, 1280 x 200 = 256000 in all.
// Needs `shm` bound; gives null when the memory can't be had.
wl_buffer* filledBuffer() {
    const int stride = kWidth * 4;
    const int size = stride * kHeight;
    const int fd = memfd_create("inhibiting-window", MFD_CLOEXEC);
    // A new memfd is empty, and writing to a mapping beyond the file's end would raise SIGBUS, so
    // it gets its size first.
    if (fd < 0 || ftruncate(fd, size) != 0) {
        return nullptr;
    }
    auto* pixels =
        static_cast<uint32_t*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    if (pixels == MAP_FAILED) {
        return nullptr;
    }
    for (int i = 0; i < kWidth * kHeight; ++i) {
        pixels[i] = kColour;
    }
    // The pixels stay in the file, because the mapping was shared; only this process's view of
    // them ends.
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, kWidth, kHeight, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when the
    // pool request was made, so both can go now.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

} // namespace

int main(int argc, char** argv) {
    const bool inhibit = !(argc > 1 && std::strcmp(argv[1], "--no-inhibit") == 0);
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "inhibiting window: no compositor\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    static const wl_registry_listener registryListener = {onGlobal, onGlobalRemove};
    wl_registry_add_listener(registry, &registryListener, nullptr);
    wl_display_roundtrip(display);
    // The inhibit manager is required only when it will be used; with --no-inhibit a compositor
    // without it will do.
    if (compositor == nullptr || shm == nullptr || wmBase == nullptr ||
        (inhibit && inhibitManager == nullptr)) {
        std::fprintf(stderr, "inhibiting window: the compositor lacks a protocol\n");
        return 1;
    }
    // A client that leaves pings unanswered may be treated as hung.
    static const xdg_wm_base_listener wmListener = {
        [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }};
    xdg_wm_base_add_listener(wmBase, &wmListener, nullptr);

    wl_surface* surface = wl_compositor_create_surface(compositor);
    xdg_surface* shellSurface = xdg_wm_base_get_xdg_surface(wmBase, surface);
    static const xdg_surface_listener surfaceListener = {
        [](void*, xdg_surface* s, uint32_t serial) {
            xdg_surface_ack_configure(s, serial);
            configured = true;
        }};
    xdg_surface_add_listener(shellSurface, &surfaceListener, nullptr);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(shellSurface);
    xdg_toplevel_set_title(toplevel, "Inhibiting window");
    // Requested before the first commit, so the window is never shown without it. The returned
    // object isn't kept: the inhibitor lasts until the connection closes.
    if (inhibit) {
        zwp_idle_inhibit_manager_v1_create_inhibitor(inhibitManager, surface);
    }
    // xdg-shell wants a first commit without a buffer; it brings the configure event, which must
    // be acknowledged before a buffer is attached.
    wl_surface_commit(surface);
    while (!configured && wl_display_dispatch(display) >= 0) {
    }
    wl_buffer* buffer = filledBuffer();
    if (buffer == nullptr) {
        return 1;
    }
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage(surface, 0, 0, kWidth, kHeight);
    wl_surface_commit(surface);
    // The commit above may still be queued at this point; the dispatch loop below sends it.
    std::fprintf(stderr, "inhibiting window: shown%s\n", inhibit ? ", inhibiting idle" : "");
    // Keeps answering pings until the connection fails, which ends the program with 0; a signal
    // such as SIGTERM ends it sooner.
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
