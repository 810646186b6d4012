/*
 * Steps a texture's side down by halves: 4096 under a driver limit of 2048 and a cap of 1000 ends
 * at 512.
 */
#include "saver/imagery/texture_size.h"

#include "saver/host/screen_info.h"
#include "saver/settings/settings.h"

int chooseTextureSize(int requested) {
    int side = requested;
    while (side > 0) {
        const int cap = MaxDataResolutionPixels.get();
        if (side <= screenInfo.maxTextureSize && (cap == 0 || side <= cap)) {
            break;
        }
        side /= 2;
    }
    return side;
}
