// The two pictures with a nebula: the preview picture shown in the display settings' small
// window, and the banner at the top of the configuration sheet.
#pragma once

#include "tools/image.h"
#include "tools/pcf_font.h"

// 300 x 225: a dim reddish-brown nebula with a few bright white stars.
Image makePreviewPicture();
// 512 x 180: the product name lettered with the bold face over a violet and rust nebula.
Image makeBanner(const PcfFont& boldFace);
