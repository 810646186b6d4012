/*
 * Keeps each setting as a cached value backed by the store. Constructors copy the key path and
 * value name, load through a short-lived RegistryKey and write the outcome back; setters change
 * the cache first and then the store. When the key cannot be opened, the object works on from its
 * cached value alone.
 */
#include "saver/settings/registry_setting.h"

#include <cstring>

namespace {

// Copies at most kRegistryTextCapacity - 1 characters and terminates.
void copyText(char (&to)[kRegistryTextCapacity], const char* from) {
    // A null source becomes an empty text.
    if (from == nullptr) {
        to[0] = '\0';
        return;
    }
    // strnlen stops at the limit, so a longer source is cut to fit and not read further.
    const size_t length = strnlen(from, kRegistryTextCapacity - 1);
    std::memcpy(to, from, length);
    to[length] = '\0';
}

// Takes the stored DWORD (or the default), writes it back and returns it, all under one open key.
int32_t loadDword(const char* keyPath, const char* valueName, int32_t defaultValue) {
    RegistryKey key;
    // Holds the default beforehand because readDword leaves it alone when the value is missing or
    // no DWORD; the write below then stores that default.
    uint32_t work = static_cast<uint32_t>(defaultValue);
    if (key.open(keyPath)) {
        key.readDword(valueName, work);
        key.writeDword(valueName, work);
    }
    return static_cast<int32_t>(work);
}

void writeDword(const char* keyPath, const char* valueName, int32_t value) {
    RegistryKey key;
    if (key.open(keyPath)) {
        key.writeDword(valueName, static_cast<uint32_t>(value));
    }
}

} // namespace

Flag::~Flag() = default;

RegistryFlag::RegistryFlag(const char* keyPath_, const char* valueName_, bool defaultValue_) {
    // Later writes use these copies, so the caller's strings need not outlive the constructor.
    copyText(keyPath, keyPath_);
    copyText(valueName, valueName_);
    defaultValue = defaultValue_;
    // Taken as a number, not a bool, so a stored 2 stays 2 here and in the store.
    value = loadDword(keyPath, valueName, defaultValue ? 1 : 0);
}

void RegistryFlag::set(bool on) {
    value = on ? 1 : 0;
    writeDword(keyPath, valueName, value);
}

RegistryInt::RegistryInt(const char* keyPath_, const char* valueName_, int32_t defaultValue_) {
    copyText(keyPath, keyPath_);
    copyText(valueName, valueName_);
    defaultValue = defaultValue_;
    value = loadDword(keyPath, valueName, defaultValue);
}

void RegistryInt::set(int32_t newValue) {
    value = newValue;
    writeDword(keyPath, valueName, value);
}

void RegistryInt::increment() {
    RegistryKey key;
    uint32_t result = static_cast<uint32_t>(value) + 1; // unsigned: wraps instead of overflowing
    if (key.open(keyPath)) {
        // The sum starts from the stored count, and the cached one serves when there is none. With
        // 7 cached and 9 stored by another process, both end at 10.
        key.addDword(valueName, static_cast<uint32_t>(value), 1, result);
    }
    // Taken over even if the write failed, so this process goes on counting.
    value = static_cast<int32_t>(result);
}

RegistryString::RegistryString(const char* keyPath_, const char* valueName_,
                               const char* defaultValue_) {
    copyText(keyPath, keyPath_);
    copyText(valueName, valueName_);
    copyText(defaultValue, defaultValue_);
    char work[kRegistryTextCapacity] = {};
    copyText(work, defaultValue);
    RegistryKey key;
    if (key.open(keyPath)) {
        if (!key.readString(valueName, work)) {
            copyText(work, defaultValue); // missing, too long or of another type
        }
        // A value stored as a DWORD turns into text here: 5 is written back as "5".
        key.writeString(valueName, work);
    }
    copyText(value, work);
}
