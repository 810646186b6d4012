// libFuzzer target: the saver's command line. The input is split at NUL bytes into arguments, each
// copied into a buffer of its own exact size so that a read past its end is caught; the first
// byte chooses whether the last argument stands for XSCREENSAVER_WINDOW instead.
#include "saver/host/command_line.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kLargestWindowId = 0xffffffffu;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::unique_ptr<char[]> copyOf(const std::string& text) {
    auto copy = std::make_unique<char[]>(text.size() + 1);
    text.copy(copy.get(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

// A window id read back from its own decimal and hexadecimal forms is the same id; any id is
// either 0 or starts with a digit.
void checkWindowId(const char* text) {
    const uint64_t id = parseWindowId(text);
    require(id <= kLargestWindowId);
    if (id == 0) {
        return;
    }
    require(std::isdigit(static_cast<unsigned char>(text[0])));
    require(parseWindowId(std::to_string(id).c_str()) == id);
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(id));
    require(parseWindowId(hex) == id);
}

bool same(const SaverCommand& a, const SaverCommand& b) {
    return a.mode == b.mode && a.window == b.window && a.rootWindow == b.rootWindow;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool lastIsEnvironment = (data[0] & 1) != 0;
    std::vector<std::unique_ptr<char[]>> owned;
    std::string part;
    for (size_t i = 1; i <= size; ++i) {
        if (i == size || data[i] == '\0') {
            owned.push_back(copyOf(part));
            part.clear();
        } else {
            part += static_cast<char>(data[i]);
        }
    }
    const char* environment = nullptr;
    if (lastIsEnvironment) {
        environment = owned.back().get();
    }
    std::vector<const char*> args;
    for (size_t i = 0; i + (lastIsEnvironment ? 1 : 0) < owned.size(); ++i) {
        args.push_back(owned[i].get());
        checkWindowId(owned[i].get());
    }
    const int argc = static_cast<int>(args.size());
    const SaverCommand command = parseSaverCommand(argc, args.data(), environment);
    require(same(command, parseSaverCommand(argc, args.data(), environment)));
    require(command.window <= kLargestWindowId);
    require(!command.rootWindow ||
            (command.mode == SaverMode::XScreenSaver && command.window == 0));
    switch (command.mode) {
    case SaverMode::FullScreen:
    case SaverMode::Password:
    case SaverMode::Invalid:
        require(command.window == 0);
        break;
    case SaverMode::Configure:
    case SaverMode::Preview:
    case SaverMode::Embedded:
    case SaverMode::XScreenSaver:
        break;
    default:
        std::abort(); // not one of the modes
    }
    return 0;
}
