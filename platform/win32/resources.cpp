// Image resources of the program's own module (resources/Kestrova.rc). Resource type names are
// matched without regard to case by the system; "BITMAP" is the predefined bitmap type, whose
// data is a device-independent bitmap without the file header.
#include "platform/platform.h"

#include <windows.h>

#include <cstring>

bool platformFindResource(const char* type, int id, ResourceBytes& bytes) {
    if (type == nullptr) {
        return false;
    }
    const char* resourceType = lstrcmpiA(type, "BITMAP") == 0 ? RT_BITMAP : type;
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id), resourceType);
    if (found == nullptr) {
        return false;
    }
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) {
        return false;
    }
    bytes.data = static_cast<const unsigned char*>(data);
    bytes.size = SizeofResource(nullptr, found);
    return true;
}
