#include "launchers/saverconfig/saverconfig.h"

#include "common/product.h"
#include "platform/platform.h"

#include <cstdio>

int runSaverConfig() {
    char saverFile[300];
    std::snprintf(saverFile, sizeof saverFile, "%s.scr", kProductName);
    platformOpenSaverConfiguration(saverFile); // a failed start is ignored
    return 0;
}
