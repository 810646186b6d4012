/*
 * Places the watcher where it finds a session's saver, and turns a folder's state into sorted text
 * lines that two snapshots can be compared by.
 */
#include "tests/idle/idle_watcher_run.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

std::string copyWatcherBeside(const std::string& saverPath) {
    const std::filesystem::path copy =
        std::filesystem::path(saverPath).parent_path() / "kestrova-idle";
    // A failed copy isn't reported here; the path is returned all the same.
    std::error_code ignored;
    std::filesystem::copy_file(KESTROVA_IDLE_PROGRAM, copy,
                               std::filesystem::copy_options::overwrite_existing, ignored);
    return copy.string();
}

std::vector<std::string> filesUnder(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        struct stat status;
        // lstat describes a symbolic link itself, not its target.
        if (lstat(it->path().c_str(), &status) == 0) {
            files.push_back(it->path().string() + " " + std::to_string(status.st_size) + " " +
                            std::to_string(status.st_mtim.tv_sec) + "." +
                            std::to_string(status.st_mtim.tv_nsec));
        }
    }
    // Directory iteration has no fixed order, so unsorted lists of an unchanged folder could
    // differ.
    std::sort(files.begin(), files.end());
    return files;
}
