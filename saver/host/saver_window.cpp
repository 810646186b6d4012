#include "saver/host/saver_window.h"

#include "common/program_folder.h"
#include "platform/platform.h"
#include "saver/camera/random.h"
#include "saver/host/frame_clock.h"
#include "saver/host/screen_info.h"
#include "saver/host/screenshot.h"
#include "saver/host/time_source.h"
#include "saver/settings/settings.h"

#include <cstdlib>

const char kLowColourMessage[] =
    "Please change your screen resolution to at least 16 bits of color.";

namespace {

constexpr int kMovementToClose = 4;           // pixels, both axes summed
constexpr double kMotionIgnoredSeconds = 1.0; // after the frame clock starts

bool closesOnInput = false;
int recordedPointerX = 0;
int recordedPointerY = 0;
bool powerOffWasActive = false;
bool lowPowerWasActive = false;

// What the screen saver library does with input it is handed: in full screen it closes the saver,
// in a preview nothing.
void closeOnInput() {
    if (closesOnInput) {
        platformRequestClose();
    }
}

} // namespace

void switchMonitorPowerSavingOff() {
    if (PermitMonitorPowerSaving.value != 0) {
        return;
    }
    powerOffWasActive = platformPowerOffActive();
    if (powerOffWasActive) {
        platformSetPowerOffActive(false);
    }
    lowPowerWasActive = platformLowPowerActive();
    if (lowPowerWasActive) {
        platformSetLowPowerActive(false);
    }
}

bool hostSaverWindowCreated(const SaverWindowSetUp& setUp) {
    closesOnInput = setUp.closesOnInput;
    recordedPointerX = setUp.pointerX;
    recordedPointerY = setUp.pointerY;

    UCA.increment();
    seedRand15(readMilliseconds());
    UCS.increment(); // before the colour test: refused starts count too

    setUp.readDisplay();
    if (screenInfo.colourBits == 8) {
        platformShowMessage("Kestrova", kLowColourMessage, MessageIcon::Warning);
        return false;
    }
    setUp.createGlWindow();
    if (!setUp.leavesMonitorPowerAlone) {
        switchMonitorPowerSavingOff();
    }
    return true;
}

void hostKeyDown(SaverKey key) {
    if (platformVersionClass() < 6 && (key == SaverKey::F1 || key == SaverKey::LetterF)) {
        setCurrentDirectoryToProgramFolder();
        platformOpenConfiguration(); // a failed start is ignored; the saver closes all the same
    }
    if (key == SaverKey::F5) {
        requestScreenshot(); // taken at the end of the next frame
        return;              // the screenshot key: consumed, the saver keeps running
    }
    closeOnInput();
}

void hostButtonDown() {
    closeOnInput();
}

void hostFocusLost() {
    closeOnInput();
}

void hostSystemEvent() {
    closeOnInput();
}

void hostPointerMoved(int x, int y) {
    if (frameClock.secondsSinceStart < kMotionIgnoredSeconds) {
        return;
    }
    if (std::abs(x - recordedPointerX) + std::abs(y - recordedPointerY) > kMovementToClose) {
        recordedPointerX = x;
        recordedPointerY = y;
        closeOnInput();
    }
}

void restoreMonitorPowerSaving() {
    if (PermitMonitorPowerSaving.value != 0) {
        return;
    }
    if (powerOffWasActive) {
        platformSetPowerOffActive(true);
    }
    if (lowPowerWasActive) {
        platformSetLowPowerActive(true);
    }
    powerOffWasActive = lowPowerWasActive = false;
}
