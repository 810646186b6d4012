// saverconfig.exe: a windowless Windows program; none of its arguments is used.
#include "launchers/saverconfig/saverconfig.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return runSaverConfig();
}
