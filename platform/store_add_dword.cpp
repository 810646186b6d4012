// Counting in the settings store, for every platform: each store keeps other processes out while
// a key is open (a file lock on Linux, a named mutex on Windows), so the read and the write below
// are one step and no count is lost between processes.
#include "platform/platform.h"

bool platformStoreAddDword(StoreKey* key, const char* name, uint32_t fallback, uint32_t delta,
                           uint32_t& result) {
    StoreValue stored;
    platformStoreRead(key, name, stored);
    result = (stored.type == StoreType::Dword ? stored.dword : fallback) + delta;
    return platformStoreWriteDword(key, name, result);
}
