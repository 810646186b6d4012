/*
 * Walks the loaded modules, collects the paths that look like Mesa's driver and reopens each one
 * with flags that pin it.
 */
#include "platform/headless/keep_gl_driver.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

void keepGlDriverLoaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            const char* name = info->dlpi_name;
            if (name != nullptr && (std::strstr(name, "_dri.so") != nullptr ||
                                    std::strstr(name, "libgallium") != nullptr)) {
                static_cast<std::vector<std::string>*>(found)->push_back(name);
            }
            return 0;
        },
        &drivers);
    for (const std::string& path : drivers) { // outside the walk, which holds the loader's lock
        // RTLD_NOLOAD keeps this from loading anything new, and RTLD_NODELETE sticks to the module
        // itself, so the returned handle need not be kept.
        dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}
