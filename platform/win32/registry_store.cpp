// The settings store on Windows is the registry key under HKEY_CURRENT_USER. An open key holds a
// named mutex, so that a read and a write under one open key (a counter's increment) are one step
// for every other process of the saver; other writes are single registry calls.
//
// The setup's two values, the program's folder and the setup's file name, have a machine-wide copy
// under HKEY_LOCAL_MACHINE at the same path. A user whose own key lacks them (an empty value
// counts as lacking) reads that copy: another account may have approved the setup, whose own
// profile is then left alone. Such a value is not written back into the user's key, so that the
// user keeps following the machine's copy (a later move or uninstall).
#include "platform/platform.h"

#include <windows.h>

#include <map>
#include <string>
#include <vector>

struct StoreKey {
    HKEY key = nullptr;
    HANDLE mutex = nullptr;
    bool held = false;
    std::string path;
    std::map<std::string, std::string> machineCopies; // read from the machine-wide copy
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

bool hasMachineCopy(const char* name) {
    return lstrcmpiA(name, "AppDir") == 0 || lstrcmpiA(name, "InstallerFilename") == 0;
}

bool readValue(HKEY key, const char* name, StoreValue& value) {
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
        return false;
    }
    std::vector<BYTE> data(size + 1, 0);
    if (RegQueryValueExA(key, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) {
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

// The machine-wide copy of a value, when it is a text that is not empty.
bool readMachineCopy(const std::string& path, const char* name, StoreValue& value) {
    HKEY machine = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &machine) !=
        ERROR_SUCCESS) {
        return false;
    }
    StoreValue found;
    const bool read = readValue(machine, name, found);
    RegCloseKey(machine);
    if (!read || found.type != StoreType::String || found.text.empty()) {
        return false;
    }
    value = found;
    return true;
}

} // namespace

StoreKey* platformStoreOpen(const char* keyPath) {
    if (keyPath == nullptr) {
        return nullptr;
    }
    auto* key = new StoreKey;
    key->path = keyPath;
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
    const bool own = readValue(key->key, name, value);
    const bool lacking = !own || (value.type == StoreType::String && value.text.empty());
    if (lacking && hasMachineCopy(name) && readMachineCopy(key->path, name, value)) {
        key->machineCopies[name] = value.text;
        return true;
    }
    if (!own) {
        value = StoreValue{};
    }
    return own;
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
    const auto copy = key->machineCopies.find(name);
    if (copy != key->machineCopies.end() && copy->second == text) {
        return true; // the machine's copy written back: the user's key stays without it
    }
    const DWORD size = static_cast<DWORD>(lstrlenA(text)) + 1; // with the terminator
    return RegSetValueExA(key->key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size) ==
           ERROR_SUCCESS;
}
