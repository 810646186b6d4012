#include "common/program_folder.h"

#include "platform/platform.h"

#include <string>

void setCurrentDirectoryToProgramFolder() {
    std::string path;
    if (!platformProgramFilePath(path)) {
        return;
    }
    const size_t separator = path.rfind(platformPathSeparator());
    if (separator == std::string::npos) {
        return;
    }
    // A program in the root folder keeps the separator: "/" rather than an empty path.
    path.resize(separator == 0 ? 1 : separator);
    platformSetCurrentDirectory(path.c_str());
}
