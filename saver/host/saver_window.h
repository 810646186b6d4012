// The saver window's part of the host, written once for every platform: its start-up order, the
// keys it handles, and the rules by which input ends a full-screen saver.
#pragma once

enum class SaverKey { F1, LetterF, F5, Other };

struct SaverWindowSetUp {
    // Full screen: keys, buttons, focus loss and pointer motion end the saver.
    bool closesOnInput = false;
    // Another program owns monitor power saving (XScreenSaver, which starts the saver as a hack):
    // the saver leaves it alone whatever PermitMonitorPowerSaving says.
    bool leavesMonitorPowerAlone = false;
    // Where the pointer was when the window was made (screen coordinates).
    int pointerX = 0;
    int pointerY = 0;
    // Reads clientWidth, clientHeight, screenWidth, screenHeight and colourBits into screenInfo.
    void (*readDisplay)() = nullptr;
    // Makes the GL window; it reports hostGlWindowCreated and hostGlWindowSized before returning,
    // so the whole GL start-up is done when it comes back.
    void (*createGlWindow)() = nullptr;
};

extern const char kLowColourMessage[];

// The saver window has just been made: counts the start, seeds the frame thread's random
// generator, reads the display, refuses an 8-bit desktop, makes the GL window and switches monitor
// power saving off for the run (unless another program owns it). False when the start was refused;
// the program then ends with status 0 without running.
bool hostSaverWindowCreated(const SaverWindowSetUp& setUp);

// Input reported by the platform. Whatever ends the saver asks for it with platformRequestClose.
void hostKeyDown(SaverKey key);
void hostButtonDown();
void hostFocusLost();
// Any other event by which a full-screen saver ends: a system key, a power event, the monitor
// being switched off.
void hostSystemEvent();
// The pointer is at (x, y) in screen coordinates.
void hostPointerMoved(int x, int y);

// The start-up's last step: when PermitMonitorPowerSaving is 0, reads the monitor's power-off and
// low-power modes and switches off those that are on.
void switchMonitorPowerSavingOff();
// The last teardown step, after the GL context is released: gives back the monitor power-saving
// modes that the start-up switched off, and only those.
void restoreMonitorPowerSaving();
