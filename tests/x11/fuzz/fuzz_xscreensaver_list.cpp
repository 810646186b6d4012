// libFuzzer target: any bytes as a ~/.xscreensaver. Whatever the file, an edit never reads past
// it; a file that takes Kestrova's entry gives it back on the next remove, byte for byte, and the
// daemon's reading of the edited file is the old list with Kestrova at its end.
#include "platform/x11/xscreensaver_programs.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string kSystemFile =
    "*programs: \\\n  maze --root \\n\\\n  GL: superquadrics --root \\n\n";

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::vector<std::string> commands(const std::string& file, bool* found) {
    std::vector<std::string> result;
    const std::optional<ResourceLine> list = findResource(readResourceLines(file), "programs");
    *found = list.has_value();
    if (list) {
        for (const ProgramEntry& entry : programEntries(*list)) {
            result.push_back(entry.visual + "|" + entry.command);
        }
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    const ProgramsEdit added = addKestrova(file, kSystemFile);
    removeKestrova(file, kSystemFile);
    if (added.result != ProgramsEdit::Result::Changed) {
        return 0;
    }
    require(added.file.has_value());
    bool hadList = false;
    std::vector<std::string> expected = commands(file, &hadList);
    if (!hadList) {
        expected = {"|maze --root", "GL|superquadrics --root"};
    }
    expected.push_back("GL|kestrova --root");
    bool hasList = false;
    require(commands(*added.file, &hasList) == expected);

    const ProgramsEdit removed = removeKestrova(*added.file, kSystemFile);
    require(removed.result == ProgramsEdit::Result::Changed);
    require(removed.file.value_or("") == file);
    return 0;
}
