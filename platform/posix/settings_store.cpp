// The settings store of the Linux builds: one REGEDIT4-style file per key under $XDG_CONFIG_HOME.
// An open key holds the store lock, so whatever is read and written under one open key is one
// step for every other process; each operation reads the file afresh.
#include "platform/platform.h"
#include "platform/posix/account_places.h"
#include "platform/posix/settings_store_document.h"
#include "platform/posix/settings_store_files.h"
#include "platform/posix/settings_store_lock.h"
#include "platform/posix/settings_store_read_only.h"

struct StoreKey {
    std::string section; // the key's name inside the file
    std::string file;
    std::string lockFile;
    StoreLockResult lock = StoreLockResult::ReadOnly;
};

namespace {

bool filesLeftAlone = false;

// The file's settings; false when it cannot be read at all. A damaged file reads as empty.
bool load(const StoreKey& key, SettingsDocument& document, bool& damaged) {
    std::string text;
    const SettingsFileState state = readSettingsFile(key.file, text);
    damaged = state == SettingsFileState::Damaged;
    if (state == SettingsFileState::Unreadable) {
        return false;
    }
    document = SettingsDocument::parse(text);
    return true;
}

bool writeData(StoreKey* key, const char* name, const std::string& data) {
    if (key == nullptr || name == nullptr || name[0] == '\0' ||
        key->lock != StoreLockResult::Held) {
        return false;
    }
    SettingsDocument document;
    bool damaged = false;
    if (!load(*key, document, damaged)) {
        return false; // never replace what could not be read
    }
    const std::string before = document.text();
    document.set(key->section, name, data);
    const std::string after = document.text();
    if (after == before && !damaged) {
        return true; // already stored like this: spare the disk a write
    }
    return replaceSettingsFile(key->file, after, damaged);
}

} // namespace

void leaveSettingsFilesAlone() {
    filesLeftAlone = true;
}

void writeSettingsFilesAgain() {
    filesLeftAlone = false;
}

StoreKey* platformStoreOpen(const char* keyPath) {
    std::string folder;
    std::string file;
    if (!settingsFileLocation(keyPath, folder, file)) {
        return nullptr;
    }
    // In another account's home (root with a user's HOME) nothing is made or replaced: the
    // settings are read where they can be and live in memory, as with a folder that cannot be
    // written.
    const bool readOnly = filesLeftAlone || !isOwnPlace(followLinks(file));
    if (!readOnly && !makeFolders(folder)) {
        return nullptr;
    }
    auto* key = new StoreKey{std::string("HKEY_CURRENT_USER\\") + keyPath, file, file + ".lock"};
    key->lock = acquireStoreLock(key->lockFile, readOnly);
    std::string text;
    if (readSettingsFile(file, text) == SettingsFileState::Unreadable) {
        platformStoreClose(key);
        return nullptr;
    }
    return key;
}

void platformStoreClose(StoreKey* key) {
    if (key != nullptr) {
        releaseStoreLock(key->lockFile, key->lock);
        delete key;
    }
}

bool platformStoreRead(StoreKey* key, const char* name, StoreValue& value) {
    value = StoreValue{};
    SettingsDocument document;
    bool damaged = false;
    if (key == nullptr || name == nullptr || !load(*key, document, damaged)) {
        return false;
    }
    value = document.find(key->section, name);
    return value.type != StoreType::Missing;
}

bool platformStoreWriteDword(StoreKey* key, const char* name, uint32_t value) {
    return writeData(key, name, formatDwordData(value));
}

bool platformStoreWriteString(StoreKey* key, const char* name, const char* text) {
    std::string data;
    return text != nullptr && formatStringData(text, data) && writeData(key, name, data);
}
