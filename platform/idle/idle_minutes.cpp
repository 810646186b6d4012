/*
 * Works out the idle wait in milliseconds, from a test variable in the environment or else from
 * the stored settings. A non-empty variable decides alone: even when it is malformed, the settings
 * are not opened. On both paths a value out of range gives an invalid wait with a message; only a
 * missing setting falls back to the default.
 */
#include "platform/idle/idle_minutes.h"

#include "common/key_path.h"
#include "platform/platform.h"
#include "platform/posix/settings_store_read_only.h"

#include <cstdlib>

namespace {

constexpr char kIdleMinutesValue[] = "IdleMinutes";
constexpr char kTestMillisecondsVariable[] = "KESTROVA_TEST_IDLE_MS";

IdleWait fromTestVariable(const char* text) {
    char* end = nullptr;
    const unsigned long long milliseconds = std::strtoull(text, &end, 10);
    // strtoull skips leading blanks and takes a sign, so " 5" and "+5" are caught by their first
    // character. A number too large for it comes back as the maximum, which the limit of 7200000
    // rejects.
    if (text[0] < '0' || text[0] > '9' || *end != '\0' || milliseconds == 0 ||
        milliseconds > kMaxIdleMinutes * 60000ull) {
        return {false, 0,
                std::string(kTestMillisecondsVariable) + " is not a number of milliseconds"};
    }
    return {true, static_cast<uint32_t>(milliseconds), {}};
}

} // namespace

IdleWait readIdleWait() {
    if (const char* test = std::getenv(kTestMillisecondsVariable);
        test != nullptr && test[0] != '\0') {
        return fromTestVariable(test);
    }
    leaveSettingsFilesAlone(); // the watcher only reads: the saver and the sheet write the file
    uint32_t minutes = kDefaultIdleMinutes;
    if (StoreKey* key = platformStoreOpen(kKeyPath)) {
        StoreValue value;
        const bool found = platformStoreRead(key, kIdleMinutesValue, value);
        platformStoreClose(key);
        if (found) {
            if (value.type != StoreType::Dword || value.dword < 1 ||
                value.dword > kMaxIdleMinutes) {
                return {false, 0,
                        std::string(kIdleMinutesValue) +
                            " in the settings is not a number of minutes from 1 to 120"};
            }
            minutes = value.dword;
        }
    }
    return {true, minutes * 60000u, {}};
}
