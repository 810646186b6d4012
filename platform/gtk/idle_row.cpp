/*
 * Builds the settings row that turns the idle watcher on or off and picks its minutes. A change in
 * either control goes straight to the idle switch functions, and their outcome comes back through
 * showOutcome, which corrects the check box after a failure. An IdleRow shared by the signal
 * handlers ties the controls together and lives as long as the box.
 */
#include "platform/gtk/idle_row.h"

#include "platform/posix/idle_autostart.h"
#include "platform/posix/idle_setting.h"
#include "platform/posix/idle_switch.h"

#include <cstdio>

namespace {

struct IdleRow {
    GtkToggleButton* check = nullptr;
    GtkSpinButton* minutes = nullptr;
    gulong toggledHandler = 0;
};

int chosenMinutes(const IdleRow& row) {
    return gtk_spin_button_get_value_as_int(row.minutes);
}

// After a change that did not wholly happen the box shows what is there; the reason goes to
// standard error, as the sheet shows no messages of its own.
void showOutcome(const IdleRow& row, const IdleSwitchOutcome& outcome) {
    if (outcome.status == 0) {
        return;
    }
    std::fprintf(stderr, "%s\n", outcome.message.c_str());
    // Setting the box emits "toggled"; unblocked, that would run checkToggled and try the switch
    // once more.
    g_signal_handler_block(row.check, row.toggledHandler);
    gtk_toggle_button_set_active(row.check, idleAutostartEntryPresent());
    g_signal_handler_unblock(row.check, row.toggledHandler);
}

// The signal comes after the state has changed, so the box already reads as what the user asked
// for.
void checkToggled(GtkToggleButton* check, gpointer data) {
    const IdleRow& row = *static_cast<IdleRow*>(data);
    showOutcome(row, gtk_toggle_button_get_active(check) ? turnIdleWatcherOn(chosenMinutes(row))
                                                         : turnIdleWatcherOff());
}

void minutesChanged(GtkSpinButton*, gpointer data) {
    const IdleRow& row = *static_cast<IdleRow*>(data);
    // With the watcher on, it is turned on again with the new minutes; with it off, the number is
    // only stored for later.
    if (gtk_toggle_button_get_active(row.check)) {
        showOutcome(row, turnIdleWatcherOn(chosenMinutes(row)));
    } else {
        IdleMinutes.set(chosenMinutes(row));
    }
}

} // namespace

GtkWidget* idleWatcherRow() {
    auto* row = new IdleRow;
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
    // The box owns the row and frees it when it is itself destroyed, so no caller has to.
    g_object_set_data_full(G_OBJECT(box), "idle-row", row,
                           [](gpointer data) { delete static_cast<IdleRow*>(data); });

    GtkWidget* check = gtk_check_button_new_with_label(kIdleRowBefore);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), idleAutostartEntryPresent());
    GtkWidget* minutes = gtk_spin_button_new_with_range(kIdleMinutesLeast, kIdleMinutesMost, 1);
    gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(minutes), TRUE);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(minutes), idleMinutesOrDefault());
    row->check = GTK_TOGGLE_BUTTON(check);
    row->minutes = GTK_SPIN_BUTTON(minutes);
    // Connected only after both controls have their starting values, so that filling in the row
    // does not switch or store anything.
    row->toggledHandler = g_signal_connect(check, "toggled", G_CALLBACK(checkToggled), row);
    g_signal_connect(minutes, "value-changed", G_CALLBACK(minutesChanged), row);

    gtk_box_pack_start(GTK_BOX(box), check, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), minutes, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), gtk_label_new(kIdleRowAfter), FALSE, FALSE, 0);

    // Under sudo, or in another account's home, the row shows the state and says why it is fixed.
    std::string refused = idleSwitchRefusal();
    if (!refused.empty()) {
        // Turns the reason into a sentence for the tooltip: "not here" would show as "Not here."
        // The emptiness test above makes the first character safe to change.
        refused[0] = static_cast<char>(g_ascii_toupper(refused[0]));
        gtk_widget_set_sensitive(box, FALSE);
        gtk_widget_set_tooltip_text(box, (refused + ".").c_str());
    }
    return box;
}
