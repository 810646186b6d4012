// The two ways the saver ends itself when something that must not fail fails: both exit with 1.
#pragma once

#include <cstdint>

// Returns when result is not 0; otherwise reports "<callName> failed: Error <code>." and exits.
void checkApi(intptr_t result, const char* callName);
inline void checkApi(const void* result, const char* callName) {
    checkApi(reinterpret_cast<intptr_t>(result), callName);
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
