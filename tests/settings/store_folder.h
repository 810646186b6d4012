// A temporary $XDG_CONFIG_HOME for one test, with the settings file of the saver's key in it, and
// the helper programs that use the same store from processes of their own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <sys/types.h>
#include <vector>

class StoreFolder : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

  public:
    std::string configHome;   // $XDG_CONFIG_HOME during the test
    std::string keyFolder;    // <configHome>/Tavrenith
    std::string settingsFile; // <keyFolder>/Kestrova.reg

    // Writes the settings file as a registry export of the saver's key holding `values` lines.
    void writeSettings(const std::string& values) const;
    void writeRaw(const std::string& path, const std::string& bytes) const;
    std::string readRaw(const std::string& path) const;
    bool exists(const std::string& path) const;

  private:
    std::string previousConfigHome_;
    bool hadConfigHome_ = false;
};

// The header and section line that start a settings file of the saver's key.
std::string settingsFileStart();

// One line of the settings file per value, in the order of the setting table, with defaults.
std::string defaultSettingsLines();

struct HelperRun {
    int exitCode = -1;
    std::string output;
};
// Runs a helper program to its end and collects its standard output.
HelperRun runProgram(const std::vector<std::string>& arguments);

struct RunningHelper {
    pid_t pid = -1;
    int output = -1; // read end of its standard output
};
RunningHelper startProgram(const std::vector<std::string>& arguments);
// Waits for the program; its exit code, or -signal when a signal ended it.
int waitProgram(const RunningHelper& helper);
// Reads one line of the program's output; false at its end.
bool readLine(int fd, std::string& line);
