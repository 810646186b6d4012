/*
 * Gives each test a settings folder of its own and runs helper programs against it. SetUp points
 * XDG_CONFIG_HOME at a fresh temporary folder, and TearDown puts the old value back and deletes
 * the folder. Because startProgram hands the current environment to the child, a program started
 * in between finds the same folder as the test. runProgram starts a program, reads its output to
 * the end with readLine and only then waits for it.
 */
#include "tests/settings/store_folder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

void StoreFolder::SetUp() {
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    hadConfigHome_ = previous != nullptr;
    // Copied at once, since setenv may invalidate the pointer from getenv.
    previousConfigHome_ = hadConfigHome_ ? previous : "";
    std::string pattern = ::testing::TempDir() + "kestrova-settings-XXXXXX";
    // mkdtemp fills in the X characters in the string itself.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    configHome = pattern;
    keyFolder = configHome + "/Tavrenith";
    settingsFile = keyFolder + "/Kestrova.reg";
    setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
}

void StoreFolder::TearDown() {
    if (hadConfigHome_) {
        setenv("XDG_CONFIG_HOME", previousConfigHome_.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
    std::error_code ignored;
    // Missing rights on either folder would stop the deletion; configHome comes first because
    // keyFolder is reached through it.
    std::filesystem::permissions(configHome, std::filesystem::perms::owner_all, ignored);
    std::filesystem::permissions(keyFolder, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(configHome, ignored);
}

void StoreFolder::writeSettings(const std::string& values) const {
    std::filesystem::create_directories(keyFolder);
    writeRaw(settingsFile, settingsFileStart() + values);
}

void StoreFolder::writeRaw(const std::string& path, const std::string& bytes) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

// Gives an empty text for a missing file as well; a link to a regular file is followed.
std::string StoreFolder::readRaw(const std::string& path) const {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return ""; // a pipe in a file's place would block the reader
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool StoreFolder::exists(const std::string& path) const {
    return access(path.c_str(), F_OK) == 0;
}

std::string settingsFileStart() {
    return "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tavrenith\\Kestrova]\n";
}

std::string defaultSettingsLines() {
    return "\"VideoHz\"=dword:00000000\n"
           "\"VsyncEnabled\"=dword:00000001\n"
           "\"PermitMonitorPowerSaving\"=dword:00000000\n"
           "\"UseFastCodec\"=dword:00000000\n"
           "\"ShowTextOverlays\"=dword:00000001\n"
           "\"SidebandData\"=dword:00000000\n"
           "\"UCA\"=dword:00000000\n"
           "\"UCS\"=dword:00000000\n"
           "\"UCC\"=dword:00000000\n"
           "\"BCS\"=dword:00000000\n"
           "\"LowBandwidth\"=dword:00000000\n"
           "\"MaxDataResolutionPixels\"=dword:00000000\n"
           "\"IPResFailures\"=dword:00000000\n"
           "\"AppDir\"=\"\"\n"
           "\"InstallerFilename\"=\"\"\n";
}

RunningHelper startProgram(const std::vector<std::string>& arguments) {
    RunningHelper helper;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return helper;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 must come before the closes, as the actions run in the order added.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    if (posix_spawn(&helper.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        helper.pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end, reading would never reach the end of the output.
    close(pipeEnds[1]);
    helper.output = pipeEnds[0];
    return helper;
}

// Returns the exit code, or the negated signal number, such as -9 after SIGKILL. Read the output
// first: a child blocked on a full pipe never exits.
int waitProgram(const RunningHelper& helper) {
    int status = 0;
    while (waitpid(helper.pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    close(helper.output);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Reads single bytes so that nothing behind the newline is taken from the pipe and lost to the
// next call. A last line without a newline still counts; false means the end or a read error with
// nothing collected.
bool readLine(int fd, std::string& line) {
    line.clear();
    char c = 0;
    for (;;) {
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return !line.empty();
        }
        if (c == '\n') {
            return true;
        }
        line += c;
    }
}

HelperRun runProgram(const std::vector<std::string>& arguments) {
    HelperRun run;
    const RunningHelper helper = startProgram(arguments);
    if (helper.pid < 0) {
        // startProgram leaves the read end open when the spawn fails.
        close(helper.output);
        return run;
    }
    std::string line;
    while (readLine(helper.output, line)) {
        run.output += line + "\n";
    }
    run.exitCode = waitProgram(helper);
    return run;
}
