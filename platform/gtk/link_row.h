// A link of the settings sheet: its label ("Email:") and the link itself, blue, underlined, with
// the hand pointer, reachable with Tab and opened with a click, Space or Enter.
#pragma once

#include "saver/settings/configuration_sheet.h"

#include <gtk/gtk.h>

// The row, centred, holding the label and the link's button with its text label inside.
GtkWidget* sheetLinkRow(const SheetLink& link);
