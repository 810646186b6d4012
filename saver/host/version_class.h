// The Windows version class: which family and release the saver runs on, from the numbers the
// system reports. The F1/F key rule opens the configuration only below class 6 (the 9x family).
#pragma once

#include <cstdint>

struct WindowsVersion {
    uint32_t platformId = 0; // 0 Win32s, 1 the 9x family, 2 the NT family
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
};

// 0 unknown platform, 1 Win32s, 2 and 3 Windows 95 (3 from build 1001 on), 4 Windows 98,
// 5 Windows Me, 6 NT before 5, 7 NT 5 and later except minor 1, 8 NT 5 and later with minor 1.
int windowsVersionClass(const WindowsVersion& version);
