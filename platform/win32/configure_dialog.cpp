// The configuration mode's entry: the library's dialog from template 2003 is only a launching
// point for the property sheet.
#include "platform/win32/screen_saver.h"

BOOL WINAPI RegisterDialogClasses(HANDLE) {
    return TRUE;
}

INT_PTR WINAPI ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    return FALSE;
}
