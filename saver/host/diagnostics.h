// The two ways the saver ends itself when something that must not fail fails: both exit with 1.
#pragma once

#include <cstdint>

// Reports "<callName> failed: Error <code>." with the last system error and exits.
[[noreturn]] void apiCallFailed(const char* callName);
// Returns when result (a number, handle or pointer) is not 0; otherwise apiCallFailed.
template <typename T> void checkApi(T result, const char* callName) {
    if (result == T{}) {
        apiCallFailed(callName);
    }
}
// A case the surrounding logic rules out: warning beep (when both texts are given), exit 1.
[[noreturn]] void assertFailed(const char* message, const char* sourceFile, int line);

// The file name without folder and extension, as assertFailed reports it.
const char* sourceFileStem(const char* path, char* buffer, int size);

#define KESTROVA_DIE()                                                                             \
    do {                                                                                           \
        char stem_[64];                                                                            \
        assertFailed("DIE", sourceFileStem(__FILE__, stem_, sizeof stem_), __LINE__);              \
    } while (0)
