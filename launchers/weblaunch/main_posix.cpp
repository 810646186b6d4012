// weblaunch on Linux: the arguments joined into the one command line the launcher reads.
#include "launchers/weblaunch/weblaunch.h"

#include <string>

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
    }
    return runWebLaunch(commandLine.c_str());
}
