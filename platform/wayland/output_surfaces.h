// A layer surface on every output, following outputs that come and go. The saver's core is one
// scene with one camera, so one output shows it and the others are black: the first output the
// compositor lists, kept while others come and go; when it goes, the next one takes the scene
// over. As a wallpaper only the scene's output gets a surface: the others keep their background.
#pragma once

#include <wayland-client.h>

#include <cstdint>

enum class SurfaceLayer { Overlay, Background };

// The surface the scene is drawn on and the size the compositor gave it; null while there is
// none (no output, or its first configure has not come yet).
struct SceneSurface {
    wl_surface* surface = nullptr;
    int width = 0;
    int height = 0;
};

// From the registry, at any time (surfaces are made once startOutputSurfaces has run).
void outputAnnounced(wl_output* output, uint32_t name);
void outputWithdrawn(uint32_t name);

// Makes the surfaces on the `layer`: the overlay takes the keyboard on the scene's surface, the
// background takes no input at all (it passes to the desktop). `sceneGoing` is called before the
// scene's surface is destroyed, so that what draws on it can let go of it first.
void startOutputSurfaces(SurfaceLayer layer, void (*sceneGoing)());
SceneSurface sceneSurface();
void destroyOutputSurfaces();
