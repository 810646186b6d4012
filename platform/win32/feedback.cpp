// Beeps, message boxes and the thread's last error code.
#include "platform/platform.h"

#include <windows.h>

void platformBeep(BeepKind kind) {
    MessageBeep(kind == BeepKind::Warning ? MB_ICONEXCLAMATION : 0);
}

void platformShowMessage(const char* caption, const char* text, MessageIcon icon) {
    // The flags after the colon belong together, so a Stop box gets MB_ICONHAND alone, while other
    // icons also bring the box to the foreground and keep it topmost.
    const UINT style =
        icon == MessageIcon::Stop ? MB_ICONHAND : MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST;
    MessageBoxA(nullptr, text, caption, style);
}

uint32_t platformLastError() {
    return GetLastError();
}

void platformSetLastError(uint32_t code) {
    SetLastError(code);
}
