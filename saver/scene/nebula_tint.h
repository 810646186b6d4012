// The colour of each new nebula, picked by the cloud worker when an image is finished.
#pragma once

#include "saver/camera/vec3.h"

// Draws red, green, blue (each 0..126, in that order) until the triple is neither strongly green
// nor too dark nor too bright; uses the calling thread's random sequence.
void chooseNebulaTint(Vec3& tint);
// The rule itself: whether a drawn triple is kept.
bool nebulaTintAccepted(int r, int g, int b);
