// Damaged settings files and folders: the settings get their defaults, nothing crashes or hangs,
// and where the store can still be written it is usable again afterwards.
#include "common/key_path.h"
#include "saver/settings/registry_setting.h"
#include "tests/settings/store_folder.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One way to damage the store, applied to a freshly emptied configHome, and what loading and then
// setting BCS must give.
struct DamageCase {
    const char* title;
    std::function<void(const StoreFolder&)> damage;
    int32_t expectedBcs; // BCS as loaded (its default is 0)
    bool writable;       // a value set afterwards is there at the next load
    bool setAside;       // the damaged file is kept as Kestrova.reg.damaged
};

// A fixed seed gives the same bytes on every run, so a failure can be repeated.
std::string binaryBytes() {
    std::mt19937 generator(4711);
    std::string bytes(3000, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator());
    }
    // Guarantees a zero byte near the start, whatever the generator produced.
    bytes[10] = '\0';
    return bytes;
}

using DamagedStoreTest = StoreFolder;

// The test has just emptied configHome, so the key folder must be made before the file.
void damageFile(const StoreFolder& folder, const std::string& bytes) {
    std::filesystem::create_directories(folder.keyFolder);
    folder.writeRaw(folder.settingsFile, bytes);
}

const DamageCase damageCases[] = {
    {"missing file", [](const StoreFolder&) {}, 0, true, false},
    {"empty file", [](const StoreFolder& f) { damageFile(f, ""); }, 0, true, false},
    {"file cut in a value line",
     [](const StoreFolder& f) {
         // The BCS line is complete and still counts, 0x3c being 60; only the cut line after it is
         // lost.
         damageFile(f, settingsFileStart() + "\"BCS\"=dword:0000003c\n\"UCS\"=dwo");
     },
     60, true, false},
    {"file cut in the key's name",
     [](const StoreFolder& f) { damageFile(f, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Softw"); }, 0, true,
     false},
    {"file cut in a quoted name",
     [](const StoreFolder& f) { damageFile(f, settingsFileStart() + "\"BC"); }, 0, true, false},
    {"binary file", [](const StoreFolder& f) { damageFile(f, binaryBytes()); }, 0, true, true},
    {"enormous file",
     [](const StoreFolder& f) {
         // BCS stands readable at the top, yet 0 is expected: a file past 3 MiB is set aside
         // whole, not read in part.
         std::string text = settingsFileStart() + "\"BCS\"=dword:0000003c\n";
         while (text.size() < (3u << 20)) {
             text += "; a comment line that makes the file far too large to be settings\n";
         }
         damageFile(f, text);
     },
     0, true, true},
    {"value of the wrong type",
     [](const StoreFolder& f) { damageFile(f, settingsFileStart() + "\"BCS\"=\"sixty\"\n"); }, 0,
     true, false},
    {"lines without a name",
     [](const StoreFolder& f) {
         // A value without a name must not end up in BCS, so the default 0 is expected and not 60.
         damageFile(f, settingsFileStart() + "=dword:0000003c\n\"\"=dword:0000003c\n\"=\n");
     },
     0, true, false},
    {"settings file is a folder",
     [](const StoreFolder& f) { std::filesystem::create_directories(f.settingsFile); }, 0, false,
     false},
    {"settings file is a pipe",
     [](const StoreFolder& f) {
         // Opening a pipe for reading normally waits for a writer, so a plain open of this path
         // would hang the load.
         std::filesystem::create_directories(f.keyFolder);
         mkfifo(f.settingsFile.c_str(), 0644);
     },
     0, false, false},
    {"key folder is a file",
     [](const StoreFolder& f) {
         // With a plain file in the folder's place, no settings file can exist or be created below
         // it.
         std::filesystem::create_directories(f.configHome);
         f.writeRaw(f.keyFolder, "not a folder");
     },
     0, false, false},
};

TEST_F(DamagedStoreTest, DamageGivesDefaultsAndTheStoreRecoversWhereItCan) {
    for (const DamageCase& c : damageCases) {
        SCOPED_TRACE(c.title);
        // Removes what the previous case left, including a .damaged copy that would spoil the
        // setAside check.
        std::filesystem::remove_all(configHome);
        std::filesystem::create_directories(configHome);
        c.damage(*this);
        // Read before the first setting is constructed, since loading may already move the file
        // aside or replace it.
        const std::string damagedBytes = readRaw(settingsFile);

        RegistryInt close(kKeyPath, "BCS", 0);
        EXPECT_EQ(close.get(), c.expectedBcs);
        // No case stores AppDir, so its default must come back whatever the damage.
        EXPECT_STREQ(RegistryString(kKeyPath, "AppDir", "dflt").get(), "dflt");
        close.set(5);
        EXPECT_EQ(close.get(), 5); // in memory whatever the store did
        // A new object loads from the store again, so it shows whether the 5 was written: 5 if so,
        // otherwise the default 0.
        EXPECT_EQ(RegistryInt(kKeyPath, "BCS", 0).get(), c.writable ? 5 : 0);
        EXPECT_EQ(exists(settingsFile + ".damaged"), c.setAside);
        if (c.setAside) {
            EXPECT_EQ(readRaw(settingsFile + ".damaged"), damagedBytes); // nothing lost
        }
    }
}

// Runs `check` in a child process without the rights of the folder's owner (as nobody when the
// tests run as root); the child's exit code is the number of the first failed check.
void asAnotherUser(const std::function<int()>& check) {
    // The statement runs in a child process, so the dropped rights and the settings changed there
    // never reach the test itself.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
                // Lies apart from the small numbers the checks return, so a failed change of user
                // is not mistaken for a failed check. The group goes first, because after setuid
                // the process may no longer change it.
                _exit(100);
            }
            _exit(check());
        },
        ::testing::ExitedWithCode(0), "");
}

// Starts each test with BCS stored as 60 in a file everybody may read, so the rights each test
// then sets decide the outcome.
class StoreRightsTest : public StoreFolder {
  protected:
    void SetUp() override {
        StoreFolder::SetUp();
        writeSettings("\"BCS\"=dword:0000003c\n");
        // Everybody may look into the folders above; the key folder's rights are the test's.
        std::filesystem::permissions(configHome, std::filesystem::perms(0755));
        std::filesystem::permissions(settingsFile, std::filesystem::perms(0644));
    }
};

TEST_F(StoreRightsTest, UnreadableFolderGivesDefaultsAndStoresNothing) {
    // Without search permission on the folder even a readable file inside it cannot be opened.
    std::filesystem::permissions(keyFolder, std::filesystem::perms::none);
    asAnotherUser([] {
        RegistryInt close(kKeyPath, "BCS", 0);
        if (close.get() != 0) {
            return 1;
        }
        close.set(9);
        return close.get() == 9 ? 0 : 2;
    });
    // The rights must be back before the file is read here, or an ordinary user could not look
    // into the folder either.
    std::filesystem::permissions(keyFolder, std::filesystem::perms(0755));
    EXPECT_EQ(readRaw(settingsFile), settingsFileStart() + "\"BCS\"=dword:0000003c\n");
}

TEST_F(StoreRightsTest, ReadOnlyFolderIsReadAndTheProgramRunsOnWithItsValuesInMemory) {
    // Files can be opened but none created or renamed, so reading works and storing does not.
    std::filesystem::permissions(keyFolder, std::filesystem::perms(0555));
    asAnotherUser([] {
        RegistryInt close(kKeyPath, "BCS", 0);
        // 60 is the stored 0x3c, which proves the file was read and the default 0 not used.
        if (close.get() != 60) {
            return 1;
        }
        close.set(9);
        if (close.get() != 9) {
            return 2;
        }
        // UCS is not in the file, so counting starts from the default 4 and reaches 5 in memory
        // only.
        RegistryInt starts(kKeyPath, "UCS", 4);
        starts.increment();
        return starts.get() == 5 ? 0 : 3;
    });
    std::filesystem::permissions(keyFolder, std::filesystem::perms(0755));
    EXPECT_EQ(readRaw(settingsFile), settingsFileStart() + "\"BCS\"=dword:0000003c\n");
}

TEST_F(StoreRightsTest, ReadOnlyFileInAWritableFolderIsNotReplacedBehindItsOwnersBack) {
    // Without root the child would run as the file's owner, who can read it despite mode 0600.
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs a second user to own the file";
    }
    // Anyone may create and rename files here, so the system would allow replacing the unreadable
    // file; it is the store that has to refrain.
    std::filesystem::permissions(keyFolder, std::filesystem::perms(0777));
    std::filesystem::permissions(settingsFile, std::filesystem::perms(0600));
    asAnotherUser([] {
        RegistryInt close(kKeyPath, "BCS", 0); // cannot be read: defaults
        close.set(9);
        return close.get() == 9 ? 0 : 1;
    });
    // Neither the default 0 nor the 9 may have taken the place of the owner's value.
    EXPECT_EQ(readRaw(settingsFile), settingsFileStart() + "\"BCS\"=dword:0000003c\n");
}

TEST_F(DamagedStoreTest, ALockHeldTooLongByAnotherProgramLeavesTheStoreReadOnly) {
    writeSettings("\"BCS\"=dword:0000003c\n");
    // The store's lock is a file beside the settings file, and flock treats each separate open as
    // a different holder, even within one process.
    const int lock = open((settingsFile + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0); // a descriptor of its own: as if another process held it
    RegistryInt close(kKeyPath, "BCS", 0);
    EXPECT_EQ(close.get(), 60); // read all the same: the file is only ever replaced whole
    close.set(5);
    EXPECT_EQ(close.get(), 5);
    // The 5 stayed in memory and the file was not touched.
    EXPECT_EQ(readRaw(settingsFile), settingsFileStart() + "\"BCS\"=dword:0000003c\n");
    ::close(lock);
    // Closing the descriptor released the lock, and the same object can store again: the earlier
    // failure does not make it read-only for good.
    close.set(6);
    EXPECT_EQ(RegistryInt(kKeyPath, "BCS", 0).get(), 6);
}

TEST_F(DamagedStoreTest, UnusableConfigHomeGivesDefaults) {
    // A plain file as the parent of the config folder, so that folder can never be made.
    const std::string blocker = configHome + "/file";
    writeRaw(blocker, "x");
    setenv("XDG_CONFIG_HOME", (blocker + "/config").c_str(), 1);
    RegistryInt close(kKeyPath, "BCS", 7);
    // The default is 7 here, so the value is seen to come from the caller and not from a fixed
    // zero.
    EXPECT_EQ(close.get(), 7);
    close.set(8);
    EXPECT_EQ(close.get(), 8);
}

TEST_F(DamagedStoreTest, RelativeConfigHomeIsIgnoredForTheHomeFolder) {
    const char* home = std::getenv("HOME");
    // Copied, because the setenv below may invalidate the pointer from getenv.
    const std::string previousHome = home != nullptr ? home : "";
    setenv("HOME", configHome.c_str(), 1);
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    // Constructing the setting is enough to create the file; no set() is needed.
    RegistryInt(kKeyPath, "BCS", 0);
    EXPECT_TRUE(exists(configHome + "/.config/Tavrenith/Kestrova.reg"));
    // Looks in the working directory, where a relative path would have ended up.
    EXPECT_FALSE(exists("relative"));
    setenv("HOME", previousHome.c_str(), 1);
}

} // namespace
