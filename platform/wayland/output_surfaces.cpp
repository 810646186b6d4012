#include "platform/wayland/output_surfaces.h"

#include "platform/wayland/wayland_connection.h"

#include "platform/wayland/layer_shell.h"

#include <algorithm>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

struct OutputSurface {
    wl_output* output = nullptr;
    uint32_t name = 0;
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layerSurface = nullptr;
    int width = 0;
    int height = 0;
    bool configured = false;
    bool closed = false;        // by the compositor: the output is off or going
    wl_buffer* black = nullptr; // on the outputs without the scene
};

std::vector<std::unique_ptr<OutputSurface>> outputs;
OutputSurface* scene = nullptr;
bool started = false;
SurfaceLayer surfaceLayer = SurfaceLayer::Overlay;
void (*onSceneGoing)() = nullptr;

// A buffer of zeros is black in XRGB: a fresh memory file is all zeros already.
wl_buffer* blackBuffer(int width, int height) {
    const int stride = width * 4;
    const int size = stride * height;
    const int fd = memfd_create("kestrova-black", MFD_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    wl_buffer* buffer = nullptr;
    if (ftruncate(fd, size) == 0) {
        wl_shm_pool* pool = wl_shm_create_pool(wayland.shm, fd, size);
        buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
    }
    close(fd);
    return buffer;
}

void dropBlack(OutputSurface& o) {
    if (o.black != nullptr) {
        wl_buffer_destroy(o.black);
        o.black = nullptr;
    }
}

void paintBlack(OutputSurface& o) {
    dropBlack(o);
    o.black = blackBuffer(o.width, o.height);
    wl_surface_attach(o.surface, o.black, 0, 0);
    wl_surface_damage(o.surface, 0, 0, o.width, o.height);
    wl_surface_commit(o.surface);
}

void onConfigure(void* data, zwlr_layer_surface_v1* layerSurface, uint32_t serial, uint32_t width,
                 uint32_t height) {
    auto& o = *static_cast<OutputSurface*>(data);
    zwlr_layer_surface_v1_ack_configure(layerSurface, serial);
    const bool resized =
        !o.configured || o.width != static_cast<int>(width) || o.height != static_cast<int>(height);
    o.width = static_cast<int>(width);
    o.height = static_cast<int>(height);
    o.configured = true;
    if (&o != scene && resized && o.width > 0 && o.height > 0) {
        paintBlack(o);
    }
    // The scene's surface is committed by the next frame's swap, which acknowledges the size.
}

void destroySurface(OutputSurface& o);

void onClosed(void* data, zwlr_layer_surface_v1*) {
    auto& o = *static_cast<OutputSurface*>(data);
    o.closed = true;
    destroySurface(o);
}

const zwlr_layer_surface_v1_listener layerSurfaceListener = {onConfigure, onClosed};

bool takesKeyboard(const OutputSurface& o) {
    return surfaceLayer == SurfaceLayer::Overlay && &o == scene;
}

void makeSurface(OutputSurface& o) {
    o.surface = wl_compositor_create_surface(wayland.compositor);
    const uint32_t layer = surfaceLayer == SurfaceLayer::Overlay
                               ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY
                               : ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND;
    o.layerSurface = zwlr_layer_shell_v1_get_layer_surface(
        wayland.layerShell, o.surface, o.output, layer,
        surfaceLayer == SurfaceLayer::Overlay ? "screensaver" : "wallpaper");
    zwlr_layer_surface_v1_add_listener(o.layerSurface, &layerSurfaceListener, &o);
    zwlr_layer_surface_v1_set_anchor(
        o.layerSurface, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                            ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(o.layerSurface, 0, 0);         // the whole output
    zwlr_layer_surface_v1_set_exclusive_zone(o.layerSurface, -1); // over panels too
    zwlr_layer_surface_v1_set_keyboard_interactivity(o.layerSurface, takesKeyboard(o) ? 1 : 0);
    if (surfaceLayer == SurfaceLayer::Background) {
        wl_region* nothing = wl_compositor_create_region(wayland.compositor);
        wl_surface_set_input_region(o.surface, nothing);
        wl_region_destroy(nothing);
    }
    wl_surface_commit(o.surface);
}

// The first output in the compositor's order that can show the scene.
void pickScene() {
    for (const auto& o : outputs) {
        if (!o->closed && (o->surface != nullptr || surfaceLayer == SurfaceLayer::Background)) {
            scene = o.get();
            break;
        }
    }
    if (scene == nullptr) {
        return;
    }
    if (scene->surface == nullptr) {
        makeSurface(*scene);
        return;
    }
    dropBlack(*scene); // the scene's swaps attach their own buffers
    zwlr_layer_surface_v1_set_keyboard_interactivity(scene->layerSurface,
                                                     takesKeyboard(*scene) ? 1 : 0);
    wl_surface_commit(scene->surface);
}

void destroySurface(OutputSurface& o) {
    if (o.surface == nullptr) {
        return;
    }
    const bool wasScene = &o == scene;
    if (wasScene && onSceneGoing != nullptr) {
        onSceneGoing();
    }
    dropBlack(o);
    zwlr_layer_surface_v1_destroy(o.layerSurface);
    wl_surface_destroy(o.surface);
    o.surface = nullptr;
    o.layerSurface = nullptr;
    o.configured = false;
    if (wasScene) {
        scene = nullptr;
        pickScene();
    }
}

} // namespace

void outputAnnounced(wl_output* output, uint32_t name) {
    outputs.push_back(std::make_unique<OutputSurface>());
    outputs.back()->output = output;
    outputs.back()->name = name;
    if (!started) {
        return;
    }
    if (scene == nullptr) {
        pickScene();
    } else if (surfaceLayer == SurfaceLayer::Overlay) {
        makeSurface(*outputs.back());
    }
}

void outputWithdrawn(uint32_t name) {
    const auto found = std::find_if(outputs.begin(), outputs.end(),
                                    [name](const auto& o) { return o->name == name; });
    if (found == outputs.end()) {
        return;
    }
    std::unique_ptr<OutputSurface> gone = std::move(*found);
    outputs.erase(found); // first, so that the scene does not go back to it
    destroySurface(*gone);
    if (wl_output_get_version(gone->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
        wl_output_release(gone->output);
    } else {
        wl_output_destroy(gone->output);
    }
}

void startOutputSurfaces(SurfaceLayer layer, void (*sceneGoing)()) {
    surfaceLayer = layer;
    onSceneGoing = sceneGoing;
    started = true;
    scene = outputs.empty() ? nullptr : outputs.front().get();
    for (const auto& o : outputs) {
        if (layer == SurfaceLayer::Overlay || o.get() == scene) {
            makeSurface(*o);
        }
    }
}

SceneSurface sceneSurface() {
    if (scene == nullptr || !scene->configured || scene->width <= 0 || scene->height <= 0) {
        return {};
    }
    return {scene->surface, scene->width, scene->height};
}

void destroyOutputSurfaces() {
    onSceneGoing = nullptr;
    scene = nullptr;
    for (const auto& o : outputs) {
        destroySurface(*o);
    }
}
