/*
 * Builds a session's folder under /tmp and runs programs in it as the daemon user. A derived
 * session calls makeFolders first and giveFoldersToUser next, before it starts anything that has
 * to write there. start and run both take the variables from the derived class's environment and
 * send standard error to files in the folder, where log finds them by name.
 */
#include "tests/wayland/compositor_user_session.h"

#include "tests/x11/xscreensaver_user.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

CompositorUserSession::~CompositorUserSession() {
    // An empty folder_ means that makeFolders made nothing to remove. The variable keeps the
    // folder whatever its value, even an empty one.
    if (!folder_.empty() && std::getenv(keepVariable_) == nullptr) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
}

bool CompositorUserSession::makeFolders(const char* prefix) {
    std::string folderTemplate = std::string("/tmp/") + prefix + "XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs the string's own writable buffer.
    if (mkdtemp(folderTemplate.data()) == nullptr) {
        return false;
    }
    folder_ = folderTemplate;
    runtimeDir_ = folder_ + "/runtime";
    home_ = folder_ + "/home";
    std::error_code ignored;
    // mkdtemp opens the folder to its owner alone. Execute permission lets the session's user pass
    // through to the folders inside without listing this one.
    fs::permissions(folder_, fs::perms::others_exec, fs::perm_options::add, ignored);
    fs::create_directories(runtimeDir_, ignored);
    // A runtime folder has to be accessible to its owner only, so the mode is replaced, not added
    // to.
    fs::permissions(runtimeDir_, fs::perms::owner_all, fs::perm_options::replace, ignored);
    fs::create_directories(home_ + "/config", ignored);
    fs::create_directories(programFolder(), ignored);
    for (const char* program : {"kestrova", "kestrova-wayland", "kestrova-settings"}) {
        fs::copy_file(fs::path(KESTROVA_PROGRAM).parent_path() / program,
                      programFolder() + "/" + program, ignored);
    }
    return true;
}

bool CompositorUserSession::giveFoldersToUser() const {
    return giveToDaemonUser(runtimeDir_) && giveToDaemonUser(home_);
}

std::string CompositorUserSession::programFolder() const {
    return home_ + "/program";
}

std::string CompositorUserSession::programPath(const std::string& name) const {
    return programFolder() + "/" + name;
}

std::string CompositorUserSession::settingsFile() const {
    return home_ + "/config/Tavrenith/Kestrova.reg";
}

void CompositorUserSession::writeSettings(const std::string& valueLines) const {
    fs::create_directories(home_ + "/config/Tavrenith");
    std::ofstream(settingsFile())
        << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tavrenith\\Kestrova]\n"
        << valueLines;
    // The test's own user has just made these, so they are handed over again for the clients to
    // use.
    giveToDaemonUser(home_ + "/config");
}

bool CompositorUserSession::start(ChildProcess& child, const std::vector<std::string>& argv,
                                  const std::vector<std::string>& extraEnvironment,
                                  const std::string& logName) {
    return child.start(asDaemonUser(argv), environment(extraEnvironment),
                       folder_ + "/" + logName + ".err");
}

int CompositorUserSession::run(const std::vector<std::string>& argv, std::string* output,
                               const std::vector<std::string>& extraEnvironment, int milliseconds) {
    ChildProcess tool;
    const std::string printed = folder_ + "/tool.out";
    if (!tool.start(asDaemonUser(argv), environment(extraEnvironment), folder_ + "/tools.err",
                    output != nullptr ? printed : "")) {
        return -1;
    }
    // A tool still running at the limit gives -2, and `output` then receives what it had printed
    // so far.
    const int status = tool.waitExit(milliseconds).value_or(-2);
    if (output != nullptr) {
        *output = readWholeFile(printed);
    }
    return status;
}

std::string CompositorUserSession::log(const std::string& logName) const {
    return readWholeFile(folder_ + "/" + logName + ".err");
}
