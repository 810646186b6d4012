// The configuration sheet's start steps and check-box bindings on a real settings file.
#include "saver/settings/configuration_sheet.h"
#include "saver/settings/settings.h"
#include "tests/settings/store_folder.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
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
