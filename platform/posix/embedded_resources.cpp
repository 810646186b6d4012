// Image resources on Linux: the bytes are built into the program file (see resources/).
#include "resources/embedded_resources.h"
#include "platform/platform.h"

#include <strings.h>

bool platformFindResource(const char* type, int id, ResourceBytes& bytes) {
    if (type == nullptr) {
        return false;
    }
    for (size_t i = 0; i < embeddedResourceCount; ++i) {
        const EmbeddedResource& r = embeddedResources[i];
        if (r.id == id && strcasecmp(r.type, type) == 0) {
            bytes.data = r.data;
            bytes.size = r.size;
            return true;
        }
    }
    return false;
}
