/*
 * Searches a driver's extension list by substring and accepts a hit only between blanks or string
 * ends.
 */
#include "saver/host/extension_list.h"

#include <cstring>

bool listsExtension(const char* extensions, const char* name) {
    if (extensions == nullptr) {
        return false;
    }
    const size_t length = std::strlen(name);
    for (const char* at = extensions; (at = std::strstr(at, name)) != nullptr; at += length) {
        const bool starts = at == extensions || at[-1] == ' ';
        // "GL_EXT_texture" inside "GL_EXT_texture3D" is followed by '3', so the search goes on.
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends) {
            return true;
        }
    }
    return false;
}
