// The settings file of one store key, in the format of a registry export (REGEDIT4):
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Tavrenith\Kestrova]
//   "VideoHz"=dword:00000000
//   "AppDir"="C:\\Program Files\\Kestrova"
//
// Lines are kept as they were read; only the lines of values that are written change. Lines and
// values this program does not know (comments, other sections, other types) stay as they are.
#pragma once

#include "platform/platform.h"

#include <string>
#include <vector>

struct SettingsDocument {
    std::vector<std::string> lines; // without their line ends

    static SettingsDocument parse(const std::string& text);
    std::string text() const;

    // The value `name` (matched without regard to case, as the registry does) in the section
    // `section` (e.g. "HKEY_CURRENT_USER\Software\Tavrenith\Kestrova"). When a name appears
    // more than once the last one counts, as it would on import.
    StoreValue find(const std::string& section, const char* name) const;
    // Replaces the value's line (and drops later duplicates), or adds it at the end of the
    // section, creating the header and the section when they are missing.
    void set(const std::string& section, const char* name, const std::string& data);
};

// The data part of a value line: dword:0000002a, "text with \\ and \" escaped".
std::string formatDwordData(uint32_t value);
// False when the text cannot be held on one line (it contains a line break).
bool formatStringData(const char* text, std::string& data);
