/*
 * Turns the arguments and the XScreenSaver window variable into one SaverCommand.
 * parseSaverCommand tries the window id option first, then -root, then the variable when there are
 * no arguments, and only then reads the joined arguments as a screen saver switch. Window ids from
 * all these sources go through parseWindowId, where 0 means no usable window.
 */
#include "saver/host/command_line.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

constexpr uint64_t kLargestWindowId = 0xffffffffu;

int digitValue(char c, int base) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (base == 16) {
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower >= 'a' && lower <= 'f') {
            return lower - 'a' + 10;
        }
    }
    return -1;
}

bool isXScreenSaverRoot(const char* arg) {
    return std::strcmp(arg, "-root") == 0 || std::strcmp(arg, "--root") == 0;
}

// "-window-id" or "--window-id"; the id follows as the next argument or after '='.
const char* windowIdOption(const char* arg) {
    for (const char* name : {"-window-id", "--window-id"}) {
        const size_t length = std::strlen(name);
        // The name must end there or be followed by '=', so a longer option that merely begins
        // with it does not match.
        if (std::strncmp(arg, name, length) == 0 && (arg[length] == '\0' || arg[length] == '=')) {
            return arg + length;
        }
    }
    return nullptr;
}

// The screen saver library sees one command line; the arguments are joined the way a shell
// split them.
std::string joinArguments(int argc, const char* const* args) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) {
            line += ' ';
        }
        line += args[i];
    }
    return line;
}

SaverCommand parseScreenSaverSwitch(const std::string& line) {
    // Skips any mix of spaces, dashes and slashes, so "/s", "-s" and "s" mean the same. Nothing
    // left after that means no switch was given.
    size_t at = line.find_first_not_of(" -/");
    if (at == std::string::npos) {
        return {SaverMode::Configure};
    }
    // Only the first letter counts, in either case: "/Screen" reads as /s.
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(line[at])));
    const char* rest = line.c_str() + at + 1;
    switch (letter) {
    case 's':
        return {SaverMode::FullScreen};
    case 'p':
    case 'l':
        // Accepts the id with or without a space: "/p 123" and "/p123" both give 123.
        while (*rest == ' ') {
            ++rest;
        }
        return {SaverMode::Preview, parseWindowId(rest)};
    case 'c':
        // The parent's id counts only straight after a colon, as in "/c:123".
        return {SaverMode::Configure, *rest == ':' ? parseWindowId(rest + 1) : 0};
    case 'a':
        return {SaverMode::Password};
    default:
        return {SaverMode::Invalid};
    }
}

} // namespace

uint64_t parseWindowId(const char* text) {
    int base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    }
    uint64_t id = 0;
    bool anyDigit = false;
    for (int digit; (digit = digitValue(*text, base)) >= 0; ++text) {
        id = id * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        // Checked after every digit, so id is at most 32 bits wide before the next multiplication
        // and the 64-bit sum cannot overflow.
        if (id > kLargestWindowId) {
            return 0;
        }
        anyDigit = true;
    }
    // Tells a prefix with no digits, "0x", from a number; both it and a real zero come out as 0.
    return anyDigit ? id : 0;
}

SaverCommand parseSaverCommand(int argc, const char* const* args, const char* xscreensaverWindow) {
    bool root = false;
    for (int i = 0; i < argc; ++i) {
        // Returns at once, so this option wins over -root even when -root comes earlier.
        if (const char* tail = windowIdOption(args[i])) {
            const char* id = *tail == '=' ? tail + 1 : (i + 1 < argc ? args[i + 1] : "");
            return {SaverMode::Embedded, parseWindowId(id)};
        }
        root = root || isXScreenSaverRoot(args[i]);
    }
    // A variable that is set but empty counts as not set.
    const bool haveXScreenSaverWindow = xscreensaverWindow != nullptr && *xscreensaverWindow;
    if (root) {
        if (!haveXScreenSaverWindow) {
            // The third value asks for the root window, which tells this case from an id in the
            // variable that could not be read: both have window 0.
            return {SaverMode::XScreenSaver, 0, true};
        }
        return {SaverMode::XScreenSaver, parseWindowId(xscreensaverWindow)};
    }
    // XScreenSaver names its window in the environment; a hack started by it with no switch
    // draws there rather than opening a configuration nobody can see.
    if (argc == 0 && haveXScreenSaverWindow) {
        return {SaverMode::XScreenSaver, parseWindowId(xscreensaverWindow)};
    }
    return parseScreenSaverSwitch(joinArguments(argc, args));
}
