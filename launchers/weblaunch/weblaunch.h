// weblaunch: "-homepage" anywhere on the command line opens the product's home page (the
// affiliate's when the installer's name carries a number) in the default browser. It reads the
// one value it needs from the settings store and writes nothing.
#pragma once

#include <string>

// The address that the command line asks to open; empty when it holds no "-homepage"
// (case-sensitive, found anywhere, even inside a longer word).
std::string webLaunchTarget(const char* commandLine, const char* installerFilename);
// InstallerFilename from the store, whatever its stored type; empty when there is none.
std::string storedInstallerFilename();
// The whole program: opens the page when asked. Always 0.
int runWebLaunch(const char* commandLine);
