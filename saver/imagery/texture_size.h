// The side length of a generated texture (cloud images, sun texture).
#pragma once

// Halves `requested` until it fits the driver's largest texture and, when the setting
// MaxDataResolutionPixels is not 0, that cap too. 0 when nothing fits; a request of 0 or less
// comes back unchanged.
int chooseTextureSize(int requested);
