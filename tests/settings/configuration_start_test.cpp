// The configuration sheet's start steps and check-box bindings on a real settings file.
#include "saver/settings/configuration_sheet.h"
#include "saver/settings/settings.h"
#include "tests/settings/store_folder.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

class ConfigurationStart : public StoreFolder {
  protected:
    void SetUp() override {
        StoreFolder::SetUp();
        setenv("XDG_RUNTIME_DIR", configHome.c_str(), 1);
        lockFile = configHome + "/Tavrenith-Kestrova-Mutex.lock";
    }
    void TearDown() override {
        endConfiguration();
        unsetenv("XDG_RUNTIME_DIR");
        StoreFolder::TearDown();
    }
    // Another process's sheet: the lock held through a descriptor of its own.
    int holdLock() const {
        const int descriptor = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_EQ(flock(descriptor, LOCK_EX | LOCK_NB), 0);
        return descriptor;
    }
    bool stored(const std::string& line) const {
        return readRaw(settingsFile).find(line) != std::string::npos;
    }

    std::string lockFile;
};

TEST_F(ConfigurationStart, ASecondSheetIsRefusedYetCountedAndTheFirstHoldsTheLockUntilItEnds) {
    writeSettings("\"UCA\"=dword:00000005\r\n\"UCC\"=dword:00000002\r\n");
    const int other = holdLock();
    EXPECT_FALSE(beginConfiguration());
    EXPECT_TRUE(stored("\"UCA\"=dword:00000006")) << readRaw(settingsFile);
    EXPECT_TRUE(stored("\"UCC\"=dword:00000003"));
    close(other);

    EXPECT_TRUE(beginConfiguration());
    EXPECT_TRUE(stored("\"UCA\"=dword:00000007"));
    EXPECT_TRUE(stored("\"UCC\"=dword:00000004"));
    const int probe = open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0) << "the open sheet holds the lock";
    endConfiguration();
    EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), 0) << "an ended sheet gives it up";
    close(probe);
}

// A lock that cannot be made at all (not merely held elsewhere) ends the start the same way:
// nothing to show, the start counted, and nothing held that would refuse the next sheet.
TEST_F(ConfigurationStart, ALockThatCannotBeMadeEndsTheStartSilentlyYetCounted) {
    writeSettings("\"UCA\"=dword:00000005\r\n\"UCC\"=dword:00000002\r\n");
    const std::string plainFile = configHome + "/plain-file";
    writeRaw(plainFile, "not a folder");
    struct Case {
        const char* name;
        std::string runtimeFolder; // empty: not set, so the lock goes to the temp folder
        std::string tempFolder;
    };
    const Case cases[] = {
        {"runtime folder is a plain file", plainFile, ""},
        {"runtime folder is missing", configHome + "/gone", ""},
        {"no runtime folder, temp folder is a plain file", "", plainFile},
    };
    const char* tempBefore = std::getenv("TMPDIR");
    const std::string savedTemp = tempBefore != nullptr ? tempBefore : "";
    int starts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.runtimeFolder.empty()) {
            unsetenv("XDG_RUNTIME_DIR");
        } else {
            setenv("XDG_RUNTIME_DIR", c.runtimeFolder.c_str(), 1);
        }
        if (!c.tempFolder.empty()) {
            setenv("TMPDIR", c.tempFolder.c_str(), 1);
        }
        EXPECT_FALSE(beginConfiguration());
        ++starts;
        EXPECT_TRUE(stored("\"UCA\"=dword:0000000" + std::to_string(5 + starts)))
            << readRaw(settingsFile);
        EXPECT_TRUE(stored("\"UCC\"=dword:0000000" + std::to_string(2 + starts)));
        endConfiguration();
        if (tempBefore != nullptr) {
            setenv("TMPDIR", savedTemp.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }
    EXPECT_EQ(readRaw(plainFile), "not a folder");
    EXPECT_FALSE(exists(configHome + "/gone"));

    setenv("XDG_RUNTIME_DIR", configHome.c_str(), 1);
    EXPECT_TRUE(beginConfiguration()) << "a failed start holds nothing";
}

TEST_F(ConfigurationStart, BoxesShowExactlyOneAsCheckedAndAClickIsStoredAtOnce) {
    for (const SheetCheckBox& box : kSheetCheckBoxes) {
        SCOPED_TRACE(box.text);
        const int32_t before = box.setting->value;
        box.setting->value = 2;
        EXPECT_FALSE(sheetBoxChecked(box));
        sheetBoxClicked(box, true);
        EXPECT_TRUE(sheetBoxChecked(box));
        EXPECT_TRUE(stored("\"" + std::string(box.setting->valueName) + "\"=dword:00000001"));
        sheetBoxClicked(box, false);
        EXPECT_TRUE(stored("\"" + std::string(box.setting->valueName) + "\"=dword:00000000"));
        box.setting->value = before;
    }
}

// Clicks each box three times where writes beyond a few bytes fail (SIGXFSZ ignored, as a full
// disk gives no signal); 0 when each box then shows the opposite of what it showed before.
int clickEachBoxOnAFullDisk() {
    signal(SIGXFSZ, SIG_IGN);
    rlimit fileSize{};
    fileSize.rlim_cur = fileSize.rlim_max = 64;
    setrlimit(RLIMIT_FSIZE, &fileSize);
    for (int i = 0; i < kSheetCheckBoxCount; ++i) {
        const SheetCheckBox& box = kSheetCheckBoxes[i];
        const bool was = sheetBoxChecked(box);
        sheetBoxClicked(box, !was);
        sheetBoxClicked(box, was);
        sheetBoxClicked(box, !was);
        if (sheetBoxChecked(box) == was) {
            return 1 + i;
        }
    }
    return 0;
}

// A click that cannot be stored still checks the box and changes the setting for this run; the
// file stays as it was.
TEST_F(ConfigurationStart, AClickThatCannotBeStoredStillChangesTheSettingInMemory) {
    writeSettings("\"UseFastCodec\"=dword:00000000\r\n\"ShowTextOverlays\"=dword:00000001\r\n");
    const std::string before = readRaw(settingsFile);
    EXPECT_EXIT(_exit(clickEachBoxOnAFullDisk()), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readRaw(settingsFile), before);
}

} // namespace
