// The five 64 x 64 lens flare pictures, all on black (black adds nothing under additive blending).
#pragma once

#include "tools/image.h"

Image makeFlareGlow();       // 188: soft blue-white glow with a white core
Image makeFlareRingedGlow(); // 189: pale blue-white glow with a thin pinkish-red ring
Image makeFlareRing();       // 190: thin ring at the edge, violet outside to green inside
Image makeFlareGreyDisc();   // 193: even dark grey disc, level 43
Image makeFlareRimDisc();    // 192: RGBA, dark centre brightening to the rim, alpha = grey
