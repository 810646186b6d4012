#include "launchers/saverconfig/saverconfig.h"

#include "common/product.h"
#include "platform/platform.h"

int runSaverConfig() {
    platformOpenSaverConfiguration(saverFileName().c_str()); // a failed start is ignored
    return 0;
}
