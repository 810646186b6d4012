// Platform operations that need the X display or the GL context: the bell, the close request,
// vertical sync, and the Windows version class this port counts as.
#include "platform/platform.h"
#include "platform/x11/saver_loop.h"
#include "platform/x11/x11_display.h"
#include "saver/host/extension_list.h"

#include <GL/glx.h>

void platformBeep(BeepKind) {
    if (x11Display != nullptr) {
        XBell(x11Display, 0);
        XFlush(x11Display);
    }
}

void platformRequestClose() {
    requestSaverClose();
}

// The Windows 98 family (class 4): the family on which F1 and F open the configuration before the
// saver closes. Linux has a configuration the saver can start itself, so it behaves the same.
int platformVersionClass() {
    return 4;
}

void platformDisableVsync() {
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (display == nullptr || drawable == None) {
        return;
    }
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    if (extensions == nullptr) {
        return;
    }
    using SwapIntervalExt = void (*)(Display*, GLXDrawable, int);
    using SwapIntervalMesa = int (*)(unsigned);
    const auto* extName = reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT");
    const auto* mesaName = reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA");
    if (listsExtension(extensions, "GLX_EXT_swap_control")) {
        if (auto setInterval = reinterpret_cast<SwapIntervalExt>(glXGetProcAddressARB(extName))) {
            setInterval(display, drawable, 0);
            return;
        }
    }
    if (listsExtension(extensions, "GLX_MESA_swap_control")) {
        if (auto setInterval = reinterpret_cast<SwapIntervalMesa>(glXGetProcAddressARB(mesaName))) {
            setInterval(0);
        }
    }
}
