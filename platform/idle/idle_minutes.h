// How long the user must be idle before the saver starts: the IdleMinutes value of the saver's
// settings, read without touching the settings file, or the tests' milliseconds.
#pragma once

#include <cstdint>
#include <string>

struct IdleWait {
    bool valid = false;
    uint32_t milliseconds = 0;
    std::string problem; // why it is not valid, for the user
};

constexpr uint32_t kDefaultIdleMinutes = 10;
constexpr uint32_t kMaxIdleMinutes = 120;

// IdleMinutes 1..120 (10 when missing); KESTROVA_TEST_IDLE_MS, when set, in its place.
IdleWait readIdleWait();
