// saverconfig on Linux: starts the kestrova that lies beside it with /c.
#include "launchers/saverconfig/saverconfig.h"

int main() {
    return runSaverConfig();
}
