// A scoped hold on one key of the settings store (the current user's registry key on Windows, a
// settings file on Linux). While a key is open no other process changes it, so a read followed by
// a write under one open key is a single step.
#pragma once

#include <cstddef>
#include <cstdint>

struct StoreKey;

// Longest text a string value may hold, plus its terminator.
constexpr size_t kRegistryTextCapacity = 500;

class RegistryKey {
  public:
    RegistryKey() = default;
    ~RegistryKey() { close(); }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Creates the key when it does not exist and opens it. False when that fails.
    bool open(const char* path);
    // Closes the key if one is held; calling it again does nothing.
    void close();
    bool isOpen() const { return handle_ != nullptr; }

    bool writeDword(const char* name, uint32_t value);
    bool writeString(const char* name, const char* text);
    // When the value is missing or is no DWORD, `out` keeps what it held.
    bool readDword(const char* name, uint32_t& out);
    // Copies the text (at most kRegistryTextCapacity - 1 characters) into `out`; a DWORD comes out
    // as its signed decimal text. False when the value is missing, too long or of another type;
    // `out` is then unchanged.
    bool readString(const char* name, char (&out)[kRegistryTextCapacity]);
    // Stored DWORD (or `fallback` when there is none) plus `delta`, written back in one step; the
    // sum is left in `result` even when the write fails.
    bool addDword(const char* name, uint32_t fallback, uint32_t delta, uint32_t& result);

  private:
    StoreKey* handle_ = nullptr;
};
