// The settings store on Windows is the registry key under HKEY_CURRENT_USER. An open key holds a
// named mutex, so that a read and a write under one open key (a counter's increment) are one step
// for every other process of the saver; other writes are single registry calls.
#include "platform/platform.h"

#include <windows.h>

#include <string>
#include <vector>

struct StoreKey {
    HKEY key = nullptr;
    HANDLE mutex = nullptr;
    bool held = false;
};

namespace {

// A process that holds the key longer than this is taken to hang: the store is used without it.
constexpr DWORD kLockWaitMilliseconds = 5000;

// Mutex names may not hold backslashes; one mutex per key path.
std::string mutexName(const char* keyPath) {
    std::string name = "Kestrova settings ";
    for (const char* c = keyPath; *c != '\0'; ++c) {
        name += *c == '\\' ? '/' : *c;
    }
    return name;
}

void lock(StoreKey& key, const char* keyPath) {
    key.mutex = CreateMutexA(nullptr, FALSE, mutexName(keyPath).c_str());
    if (key.mutex != nullptr) {
        // An abandoned mutex (its holder died) is ours now; the registry itself stays whole.
        const DWORD waited = WaitForSingleObject(key.mutex, kLockWaitMilliseconds);
        key.held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
}

void unlock(StoreKey& key) {
    if (key.held) {
        ReleaseMutex(key.mutex);
    }
    if (key.mutex != nullptr) {
        CloseHandle(key.mutex);
    }
}

} // namespace

StoreKey* platformStoreOpen(const char* keyPath) {
    if (keyPath == nullptr) {
        return nullptr;
    }
    auto* key = new StoreKey;
    lock(*key, keyPath);
    char noClass[] = "";
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, noClass, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key->key, nullptr) != ERROR_SUCCESS) {
        key->key = nullptr;
        platformStoreClose(key);
        return nullptr;
    }
    return key;
}

void platformStoreClose(StoreKey* key) {
    if (key == nullptr) {
        return;
    }
    if (key->key != nullptr) {
        RegCloseKey(key->key);
    }
    unlock(*key);
    delete key;
}

bool platformStoreRead(StoreKey* key, const char* name, StoreValue& value) {
    value = StoreValue{};
    if (key == nullptr || name == nullptr) {
        return false;
    }
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key->key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
        return false;
    }
    std::vector<BYTE> data(size + 1, 0);
    if (RegQueryValueExA(key->key, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) {
        return false;
    }
    if ((type == REG_DWORD || type == REG_BINARY) && size == 4) {
        value.type = StoreType::Dword;
        value.dword = data[0] | (data[1] << 8) | (data[2] << 16) | (uint32_t{data[3]} << 24);
    } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
        value.type = StoreType::String;
        value.text.assign(reinterpret_cast<const char*>(data.data()), size);
        value.text.resize(value.text.find('\0') == std::string::npos ? value.text.size()
                                                                     : value.text.find('\0'));
    } else {
        value.type = StoreType::Other;
    }
    return true;
}

bool platformStoreWriteDword(StoreKey* key, const char* name, uint32_t value) {
    if (key == nullptr || name == nullptr) {
        return false;
    }
    const DWORD data = value;
    return RegSetValueExA(key->key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                          sizeof data) == ERROR_SUCCESS;
}

bool platformStoreWriteString(StoreKey* key, const char* name, const char* text) {
    if (key == nullptr || name == nullptr || text == nullptr) {
        return false;
    }
    const DWORD size = static_cast<DWORD>(lstrlenA(text)) + 1; // with the terminator
    return RegSetValueExA(key->key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size) ==
           ERROR_SUCCESS;
}
