// What the tests under the real XScreenSaver daemon share: the daemon starts no hack as root, so a
// test run by root runs the daemon and its tools as "nobody", in a home folder that user owns.
#pragma once

#include "tests/x11/x_session.h"

#include <string>
#include <vector>

// The command line that runs `argv` as the daemon's user.
std::vector<std::string> asDaemonUser(const std::vector<std::string>& argv);

// Makes `path` and everything in it the daemon user's (nothing to do when not run by root).
bool giveToDaemonUser(const std::string& path);

// Makes `home` (a folder in the session's folder) the daemon user's, and the session's folder
// passable for that user.
bool handToDaemonUser(const XSession& session, const std::string& home);

// Runs a tool as the daemon's user with `environment` on the session's display; its exit status
// (-1: not started, -2: still running after 10 s). Its standard output goes to `output` when given.
int runAsDaemonUser(const XSession& session, const std::vector<std::string>& argv,
                    const std::vector<std::string>& environment, std::string* output = nullptr);

// Starts the XScreenSaver daemon as the daemon's user with `environment`, its log in the
// session's xscreensaver.log, and waits up to 10 s until it answers xscreensaver-command.
bool startDaemon(const XSession& session, ChildProcess& daemon,
                 const std::vector<std::string>& environment);
// Asks a running daemon to exit, and kills it when it has not within 3 s.
void stopDaemon(const XSession& session, ChildProcess& daemon,
                const std::vector<std::string>& environment);
// What the daemon has logged so far.
std::string daemonLog(const XSession& session);

// The running processes of this program file; with `states`, the state of each ("R", "S", ...)
// and where it waits in the kernel, to tell a slow end from a stuck one.
int runningProcessesOf(const std::string& program, std::string* states = nullptr);

std::string readWholeFile(const std::string& path);
