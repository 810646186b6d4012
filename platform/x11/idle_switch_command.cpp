/*
 * Handles the --idle switch: checks its one value, then turns the idle watcher on with that many
 * minutes or turns it off. An empty result tells the caller that the switch was not given;
 * otherwise the result is the exit status. A wrong value is reported before anything is changed.
 */
#include "platform/x11/idle_switch_command.h"

#include "platform/posix/idle_setting.h"
#include "platform/posix/idle_switch.h"
#include "platform/posix/settings_store_read_only.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr char kIdleSwitch[] = "--idle";

struct IdleRequest {
    bool on = false;
    int minutes = 0;
};

// "off", or the minutes in plain decimal digits.
std::optional<IdleRequest> parseIdleValue(const char* value) {
    if (std::strcmp(value, "off") == 0) {
        return IdleRequest{};
    }
    long long minutes = 0;
    for (const char* c = value; *c != '\0'; ++c) {
        // The limit is tested before each further digit, so a long row of digits stops here before
        // it can overflow. "12" goes through 0, 1, 12; a sign or space is refused.
        if (*c < '0' || *c > '9' || minutes > kIdleMinutesMost) {
            return std::nullopt;
        }
        minutes = minutes * 10 + (*c - '0');
    }
    // An empty value skips the loop and leaves 0 minutes, so it is refused by its own test.
    if (value[0] == '\0' || !isIdleMinutes(minutes)) {
        return std::nullopt;
    }
    return IdleRequest{true, static_cast<int>(minutes)};
}

} // namespace

bool isIdleSwitch(int argc, const char* const* argv) {
    return argc >= 2 && std::strcmp(argv[1], kIdleSwitch) == 0;
}

std::optional<int> runIdleSwitch(int argc, char** argv) {
    if (!isIdleSwitch(argc, argv)) {
        return std::nullopt;
    }
    // A missing or surplus value gives an empty request, which shares the error path with an
    // unreadable one.
    const std::optional<IdleRequest> request =
        argc == 3 ? parseIdleValue(argv[2]) : std::optional<IdleRequest>();
    if (!request) {
        const std::string given = argc == 2   ? "nothing"
                                  : argc == 3 ? "\"" + std::string(argv[2]) + "\""
                                              : "more than one value";
        std::fprintf(stderr,
                     "kestrova: --idle takes the minutes of inactivity before the saver starts, "
                     "%d to %d, or off; it was given %s. Nothing was changed.\n",
                     kIdleMinutesLeast, kIdleMinutesMost, given.c_str());
        return 1;
    }
    IdleSwitchOutcome outcome;
    if (request->on) {
        writeSettingsFilesAgain();
        outcome = turnIdleWatcherOn(request->minutes);
    } else {
        outcome = turnIdleWatcherOff();
    }
    // The outcome's message goes to stderr when its status is not 0.
    std::fprintf(outcome.status == 0 ? stdout : stderr, "%s\n", outcome.message.c_str());
    return outcome.status;
}
