#include "platform/platform.h"

namespace {
// Set by the platform code where a call fails (an X error code, errno of a system call).
thread_local uint32_t lastError = 0;
} // namespace

uint32_t platformLastError() {
    return lastError;
}

void platformSetLastError(uint32_t code) {
    lastError = code;
}
