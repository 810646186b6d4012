// The help page of an installed kestrova lies in the package's data folder. The build knows that
// folder relative to the programs' folder (share/kestrova from libexec/xscreensaver), so the page
// is found from the running program wherever the tree was installed: the package under /usr, a
// `cmake --install --prefix`, or a package unpacked elsewhere. A program run from the build tree
// finds none.
#include "platform/platform.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#ifndef KESTROVA_DATA_FOLDER
#define KESTROVA_DATA_FOLDER "" // none known: a build that installs no help page
#endif

bool platformInstalledHelpPage(std::string& path) {
    path.clear();
    const std::string dataFolder = KESTROVA_DATA_FOLDER;
    std::string program;
    if (dataFolder.empty() || !platformProgramFilePath(program)) {
        return false;
    }
    const std::string folder = dataFolder.front() == '/'
                                   ? dataFolder
                                   : program.substr(0, program.rfind('/') + 1) + dataFolder;
    // Its own name, without the ".." of the way there, for the browser's address bar.
    char page[PATH_MAX];
    if (realpath((folder + "/help.htm").c_str(), page) == nullptr || access(page, R_OK) != 0) {
        return false;
    }
    path = page;
    return true;
}

bool platformFileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}
