// What every headless compositor session of the tests shares: a folder of its own holding a
// runtime folder and a home for the unprivileged user of tests/x11/xscreensaver_user.h (the
// compositors refuse root), copies of the programs in that home, the settings file the clients
// use, and clients started as that user in the session's environment.
#pragma once

#include "tests/x11/x_session.h"

#include <string>
#include <vector>

class CompositorUserSession {
  public:
    CompositorUserSession(const CompositorUserSession&) = delete;
    CompositorUserSession& operator=(const CompositorUserSession&) = delete;

    // The session's folder (logs, captures; passable by the session's user).
    const std::string& folder() const { return folder_; }
    // The clients' environment, with these NAME=VALUE pairs in place of those of the same name.
    virtual std::vector<std::string>
    environment(const std::vector<std::string>& overrides = {}) const = 0;

    // Copies of kestrova, kestrova-wayland and kestrova-settings in a folder of the session's
    // user (screenshots are written beside the program), and the copy of `name`.
    std::string programFolder() const;
    std::string programPath(const std::string& name = "kestrova") const;
    // The settings file the clients use, and a way to write it before a start.
    std::string settingsFile() const;
    void writeSettings(const std::string& valueLines) const;

    // Starts `argv` as the session's user in the session; its standard error goes to the
    // session's `<logName>.err`.
    bool start(ChildProcess& child, const std::vector<std::string>& argv,
               const std::vector<std::string>& extraEnvironment = {},
               const std::string& logName = "client");
    // Runs a tool as the session's user and returns its exit status (-1: not started, -2: still
    // running after `milliseconds`); its standard output goes to `output` when given.
    int run(const std::vector<std::string>& argv, std::string* output = nullptr,
            const std::vector<std::string>& extraEnvironment = {}, int milliseconds = 10000);
    // What a client wrote on standard error (see start).
    std::string log(const std::string& logName = "client") const;

  protected:
    // `keepVariable`: when that environment variable is set, the folder stays for a look after
    // the test.
    explicit CompositorUserSession(const char* keepVariable) : keepVariable_(keepVariable) {}
    // Removes the folder; the compositor must have ended (the derived session's destructor).
    virtual ~CompositorUserSession();

    // Makes the folder /tmp/<prefix>XXXXXX with the runtime folder, the home and the program
    // copies; false when it cannot.
    bool makeFolders(const char* prefix);
    // Gives the runtime folder and the home to the session's user.
    bool giveFoldersToUser() const;

    std::string folder_;
    std::string runtimeDir_;
    std::string home_;

  private:
    const char* keepVariable_;
};
