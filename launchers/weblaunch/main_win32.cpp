// weblaunch.exe: a windowless Windows program; only its command line is used.
#include "launchers/weblaunch/weblaunch.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    return runWebLaunch(commandLine);
}
