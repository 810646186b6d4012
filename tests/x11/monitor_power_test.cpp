// The monitor power-saving steps of the saver's start-up and teardown, through the X port's DPMS
// functions, on a recording stand-in for the three DPMS requests: no X server here has DPMS.
#include "platform/platform.h"
#include "platform/x11/dpms_power.h"
#include "saver/host/saver_window.h"
#include "saver/host/screen_info.h"
#include "saver/settings/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Plays the server for the three requests: the port reads its state from here and its writes land
// here, so a later read sees what an earlier write set. A timeout of 0 means that stage is off.
struct RecordingDpms {
    bool present = true;
    bool enabled = true;
    uint16_t standby = 0;
    uint16_t suspend = 0;
    uint16_t off = 0;
    std::vector<std::string> changes; // every DPMSSetTimeouts, in order
    // Counts info and timeout queries alike, so 0 proves that the server was not even asked.
    int reads = 0;
};

RecordingDpms server;

bool recordInfo(Display*, bool& enabled) {
    ++server.reads;
    enabled = server.enabled;
    return server.present;
}

bool recordGetTimeouts(Display*, uint16_t& standby, uint16_t& suspend, uint16_t& off) {
    ++server.reads;
    standby = server.standby;
    suspend = server.suspend;
    off = server.off;
    return server.present;
}

void recordSetTimeouts(Display*, uint16_t standby, uint16_t suspend, uint16_t off) {
    server.changes.push_back(std::to_string(standby) + " " + std::to_string(suspend) + " " +
                             std::to_string(off));
    server.standby = standby;
    server.suspend = suspend;
    server.off = off;
}

class MonitorPower : public ::testing::Test {
  protected:
    // Tests with loops also call this directly, to give each round a fresh server with an empty
    // log. A permit of 0 is the setting under which the saver switches power saving off.
    void SetUp() override {
        server = RecordingDpms{};
        useDpmsCalls({recordInfo, recordGetTimeouts, recordSetTimeouts});
        savedPermit = PermitMonitorPowerSaving.value;
        PermitMonitorPowerSaving.value = 0;
    }
    void TearDown() override {
        PermitMonitorPowerSaving.value = savedPermit;
        useRealDpmsCalls();
    }
    // Writes the state directly, past recordSetTimeouts, so a test's own preparation never shows
    // up in changes.
    void setTimeouts(uint16_t standby, uint16_t suspend, uint16_t off) {
        server.standby = standby;
        server.suspend = suspend;
        server.off = off;
    }
    std::string timeouts() const {
        return std::to_string(server.standby) + " " + std::to_string(server.suspend) + " " +
               std::to_string(server.off);
    }
    int32_t savedPermit = 0;
};

// One server state and the requests expected from it, each written as "standby suspend off".
struct PowerCase {
    const char* name;
    bool present;
    bool enabled;
    uint16_t standby, suspend, off;
    std::vector<std::string> changesAtStart; // power-off first, then low power
    std::vector<std::string> changesAtEnd;
};

// Power-off and low power are switched separately, and each write must carry the other's timeouts
// along. From 600 900 1200, the start writes 600 900 0 and then 0 0 0; the end writes 0 0 1200 and
// then 600 900 1200. A mode that was not active causes no write, so 0 0 1200 takes just one each
// way.
TEST_F(MonitorPower, SwitchesOffOnlyWhatWasOnAndGivesBackOnlyThat) {
    const std::vector<PowerCase> cases = {
        {"both on",
         true,
         true,
         600,
         900,
         1200,
         {"600 900 0", "0 0 0"},
         {"0 0 1200", "600 900 1200"}},
        {"only power-off", true, true, 0, 0, 1200, {"0 0 0"}, {"0 0 1200"}},
        {"only standby", true, true, 300, 0, 0, {"0 0 0"}, {"300 0 0"}},
        {"only suspend", true, true, 0, 450, 0, {"0 0 0"}, {"0 450 0"}},
        {"all timeouts 0", true, true, 0, 0, 0, {}, {}},
        {"DPMS disabled", true, false, 600, 900, 1200, {}, {}},
        {"no DPMS on the display", false, false, 600, 900, 1200, {}, {}},
    };
    for (const PowerCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        server.present = c.present;
        server.enabled = c.enabled;
        setTimeouts(c.standby, c.suspend, c.off);
        const std::string before = timeouts();

        switchMonitorPowerSavingOff();
        EXPECT_EQ(server.changes, c.changesAtStart);
        EXPECT_FALSE(platformPowerOffActive());
        EXPECT_FALSE(platformLowPowerActive());

        // Emptied so that the next comparison sees only the writes of the restore.
        server.changes.clear();
        restoreMonitorPowerSaving();
        EXPECT_EQ(server.changes, c.changesAtEnd);
        EXPECT_EQ(timeouts(), before);
    }
}

// Any nonzero permit counts, hence 1 and 2. The reads must stay at 0 too, so the setting has to be
// checked before the first query.
TEST_F(MonitorPower, ReadsAndTouchesNothingWhenPowerSavingIsPermitted) {
    for (const int32_t permit : {1, 2}) {
        SCOPED_TRACE(permit);
        SetUp();
        PermitMonitorPowerSaving.value = permit;
        setTimeouts(600, 900, 1200);
        switchMonitorPowerSavingOff();
        restoreMonitorPowerSaving();
        EXPECT_EQ(server.reads, 0);
        EXPECT_TRUE(server.changes.empty());
    }
}

TEST_F(MonitorPower, GivesBackTheSavedTimeoutsOnce) {
    setTimeouts(600, 900, 1200);
    switchMonitorPowerSavingOff();
    // The server now holds no trace of the old values, so the restore can only take them from what
    // was kept at the switch-off.
    setTimeouts(0, 0, 0);
    restoreMonitorPowerSaving();
    EXPECT_EQ(timeouts(), "600 900 1200");
    // A second teardown gives nothing back twice.
    server.changes.clear();
    restoreMonitorPowerSaving();
    EXPECT_TRUE(server.changes.empty());
}

// Power-off follows the off timeout alone; low power is active here through standby alone, with
// suspend at 0. With DPMS disabled, the standby of 10 no longer counts.
TEST_F(MonitorPower, PlatformModesFollowTheTimeouts) {
    setTimeouts(0, 0, 1200);
    EXPECT_TRUE(platformPowerOffActive());
    EXPECT_FALSE(platformLowPowerActive());
    setTimeouts(10, 0, 0);
    EXPECT_FALSE(platformPowerOffActive());
    EXPECT_TRUE(platformLowPowerActive());
    server.enabled = false;
    EXPECT_FALSE(platformLowPowerActive());
    // Switching a mode on that was never switched off changes nothing.
    platformSetPowerOffActive(true);
    platformSetLowPowerActive(true);
    EXPECT_TRUE(server.changes.empty());
}

} // namespace

namespace {

// Supplies a colour depth the start accepts, without asking a display.
void readTrueColourDisplay() {
    screenInfo.colourBits = 24;
}
void noGlWindow() {}

// The round with alone false is the control: the same start then does read and write, so the
// silence in the other round comes from the flag.
TEST_F(MonitorPower, AStartUnderAnotherPowerOwnerReadsAndTouchesNothingWhateverTheSetting) {
    for (const bool alone : {false, true}) {
        SCOPED_TRACE(alone);
        SetUp();
        setTimeouts(600, 900, 1200);
        SaverWindowSetUp setUp;
        setUp.leavesMonitorPowerAlone = alone;
        setUp.readDisplay = readTrueColourDisplay;
        setUp.createGlWindow = noGlWindow;
        ASSERT_TRUE(hostSaverWindowCreated(setUp));
        // Comparing with alone checks both directions: no writes when true, at least one when
        // false.
        EXPECT_EQ(server.changes.empty(), alone);
        EXPECT_EQ(server.reads == 0, alone);
        restoreMonitorPowerSaving();
        EXPECT_EQ(timeouts(), "600 900 1200");
    }
}

} // namespace
