// weblaunch: "-homepage" anywhere on the command line opens the product's home page (the
// affiliate's when the installer's name carries a number) in the default browser. It reads the
// one value it needs from the settings store and writes nothing.
#pragma once

#include <string>

// The address that the command line asks to open; empty when it holds no "-homepage"
// (case-sensitive, found anywhere, even inside a longer word).
std::string webLaunchTarget(const char* commandLine, const char* installerFilename);
// The installer's name from the stored value's bytes, whatever their type: the text up to the
// first zero byte (at most 999 characters); empty when the value is longer than 1000 bytes.
std::string installerNameFromValue(const std::string& bytes);
// InstallerFilename as stored for this user, read for query only: nothing is created or written.
// Empty when the key or the value is missing (on Windows, where the machine-wide copy is missing
// too). One file per platform.
std::string storedInstallerFilename();
// The whole program: opens the page when asked. Always 0.
int runWebLaunch(const char* commandLine);
