/*
 * Picks the family by platform id, then the release by version numbers; an unlisted id gives 0.
 */
#include "saver/host/version_class.h"

namespace {
constexpr uint32_t kWin32s = 0;
constexpr uint32_t kWindows9x = 1;
constexpr uint32_t kWindowsNt = 2;
} // namespace

int windowsVersionClass(const WindowsVersion& v) {
    switch (v.platformId) {
    case kWin32s:
        return 1;
    case kWindows9x:
        if (v.major < 4 || (v.major == 4 && v.minor == 0)) {
            // Only the low 16 bits are compared: 0x040003B6 becomes 950 and gives 2.
            return (v.build & 0xffffu) <= 1000 ? 2 : 3;
        }
        return v.minor == 90 ? 5 : 4;
    case kWindowsNt:
        if (v.major < 5) {
            return 6;
        }
        return v.minor == 1 ? 8 : 7;
    default:
        return 0;
    }
}
