// The platform services the settings sheet uses beyond the shared POSIX ones.
#include "platform/platform.h"

#include <gtk/gtk.h>

void platformBeep(BeepKind) {
    if (GdkDisplay* display = gdk_display_get_default()) {
        gdk_display_beep(display);
        gdk_display_flush(display);
    }
}
