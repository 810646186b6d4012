/*
 * Wraps one store handle, whose null state means "no key". Reads and writes test it first, so
 * after a failed open they report failure without reaching the platform layer.
 */
#include "saver/settings/registry_key.h"

#include "platform/platform.h"

#include <cstdio>
#include <cstring>

bool RegistryKey::open(const char* path) {
    // Gives up a key still held, which would otherwise leak when the handle is overwritten. It
    // stays closed even if the new open fails.
    close();
    handle_ = platformStoreOpen(path);
    return handle_ != nullptr;
}

void RegistryKey::close() {
    if (handle_ != nullptr) {
        platformStoreClose(handle_);
        // Makes a second close, such as the destructor's, do nothing.
        handle_ = nullptr;
    }
}

bool RegistryKey::writeDword(const char* name, uint32_t value) {
    return handle_ != nullptr && platformStoreWriteDword(handle_, name, value);
}

bool RegistryKey::writeString(const char* name, const char* text) {
    return handle_ != nullptr && platformStoreWriteString(handle_, name, text);
}

bool RegistryKey::readDword(const char* name, uint32_t& out) {
    StoreValue stored;
    if (handle_ == nullptr || !platformStoreRead(handle_, name, stored) ||
        stored.type != StoreType::Dword) {
        return false;
    }
    out = stored.dword;
    return true;
}

bool RegistryKey::readString(const char* name, char (&out)[kRegistryTextCapacity]) {
    StoreValue stored;
    if (handle_ == nullptr || !platformStoreRead(handle_, name, stored)) {
        return false;
    }
    if (stored.type == StoreType::Dword) {
        // The cast brings back the sign: 0xFFFFFFFF reads as "-1".
        std::snprintf(out, sizeof out, "%d", static_cast<int32_t>(stored.dword));
        return true;
    }
    // The terminator needs a byte too: 499 characters fit, 500 are refused.
    if (stored.type != StoreType::String || stored.text.size() >= sizeof out) {
        return false;
    }
    std::memcpy(out, stored.text.c_str(), stored.text.size() + 1);
    return true;
}

bool RegistryKey::addDword(const char* name, uint32_t fallback, uint32_t delta, uint32_t& result) {
    if (handle_ == nullptr) {
        // Callers get a usable sum without a store: fallback 7 and delta 1 leave 8, though the
        // call returns false.
        result = fallback + delta;
        return false;
    }
    return platformStoreAddDword(handle_, name, fallback, delta, result);
}
