/*
 * Shows a message or at most beeps before the process ends, and cuts a path down to the bare name
 * KESTROVA_DIE passes along.
 */
#include "saver/host/diagnostics.h"

#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void apiCallFailed(const char* callName) {
    // Read first, because later calls may replace the last error.
    const uint32_t code = platformLastError();
    char text[500];
    std::snprintf(text, sizeof text, "%s failed: Error %u.", callName, code);
    platformShowMessage("Kestrova", text, MessageIcon::Stop);
    std::exit(1);
}

void assertFailed(const char* message, const char* sourceFile, int /*line*/) {
    if (message != nullptr && sourceFile != nullptr) {
        platformBeep(BeepKind::Warning);
    }
    std::exit(1);
}

const char* sourceFileStem(const char* path, char* buffer, int size) {
    const char* start = path;
    for (const char* p = path; *p != '\0'; ++p) {
        // Both separators count: "saver\host/a.cpp" leaves "a.cpp".
        if (*p == '/' || *p == '\\') {
            start = p + 1;
        }
    }
    std::snprintf(buffer, static_cast<size_t>(size), "%s", start);
    // Cuts at the last dot only: "a.b.cpp" becomes "a.b".
    if (char* dot = std::strrchr(buffer, '.')) {
        *dot = '\0';
    }
    return buffer;
}
