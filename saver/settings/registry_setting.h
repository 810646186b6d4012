// The three kinds of persistent setting. Each object loads its value when it is built and writes
// it straight back, so every value exists in the store after the first start; afterwards readers
// use the cached value and setters write through at once. Nothing is written at exit.
#pragma once

#include "saver/settings/registry_key.h"

#include <cstdint>

// An on/off holder; plain Flag objects with constant values serve as built-in switches.
class Flag {
  public:
    Flag() = default;
    explicit Flag(int32_t initial) : value(initial) {}
    virtual ~Flag();

    int32_t value = 0;
};

// A flag in the store as a DWORD. A stored value other than 0 or 1 is kept as it is; each reader
// asks either for exactly 1 or for not 0.
class RegistryFlag : public Flag {
  public:
    RegistryFlag(const char* keyPath, const char* valueName, bool defaultValue);
    // `value` becomes 1 or 0 and is written at once.
    void set(bool on);

    char keyPath[kRegistryTextCapacity] = {};
    char valueName[kRegistryTextCapacity] = {};
    bool defaultValue = false;
};

// A signed 32-bit number in the store as a DWORD.
class RegistryInt {
  public:
    RegistryInt(const char* keyPath, const char* valueName, int32_t defaultValue);
    int32_t get() const { return value; }
    void set(int32_t newValue);
    // Adds one to the stored count in a step no other process can interleave, so that starts
    // counted by processes running at the same time all land; the cached value follows the store.
    void increment();

    char keyPath[kRegistryTextCapacity] = {};
    char valueName[kRegistryTextCapacity] = {};
    int32_t value = 0;
    int32_t defaultValue = 0;
};

// A text in the store, at most kRegistryTextCapacity - 1 characters; there is no setter.
class RegistryString {
  public:
    RegistryString(const char* keyPath, const char* valueName, const char* defaultValue);
    const char* get() const { return value; }

    char keyPath[kRegistryTextCapacity] = {};
    char valueName[kRegistryTextCapacity] = {};
    char value[kRegistryTextCapacity] = {};
    char defaultValue[kRegistryTextCapacity] = {};
};
