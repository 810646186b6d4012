// The screen saver library of this program: process entry, modes, the saver window, the message
// loop and the rules by which input ends the saver. The program supplies ScreenSaverProc,
// RegisterDialogClasses and ScreenSaverConfigureDialog; the library supplies DefScreenSaverProc.
#pragma once

#include <windows.h>

// The saver window's handler (full-screen window or preview child).
LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// What the library does with a message the program does not handle: the close rules in full
// screen, the system default in a preview.
LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Called before the configuration dialog; FALSE skips it.
BOOL WINAPI RegisterDialogClasses(HANDLE instance);
// The dialog procedure of the configuration dialog's template.
INT_PTR WINAPI ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The configuration dialog's template.
constexpr int kConfigureDialogTemplate = 2003;

extern HINSTANCE saverInstance;
// The top-level saver window (full screen or preview), from its first message on.
extern HWND saverWindow;

// The input side of the library, used by its window procedure and DefScreenSaverProc.
void recordPowerLineState();
