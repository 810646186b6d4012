// The sheet's Linux-only row "Start after N minutes of inactivity": a check button that turns the
// idle watcher on and off, and the minutes beside it. Like the sheet's boxes it acts at once: on
// stores the minutes, writes the autostart entry and starts (or reloads) the watcher; off removes
// the entry and stops the watcher. A change of the minutes is stored, and while the row is on the
// running watcher takes it. (Windows has no such row: its system dialog holds the wait.)
#pragma once

#include <gtk/gtk.h>

constexpr const char kIdleRowBefore[] = "Start after";
constexpr const char kIdleRowAfter[] = "minutes of inactivity";

// The row, centred: the check button (its label kIdleRowBefore), the spin button, the label
// kIdleRowAfter. It shows the current state: on while the autostart entry is there.
GtkWidget* idleWatcherRow();
