#include "saver/host/screen_info.h"

ScreenInfo screenInfo;
