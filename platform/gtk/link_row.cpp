/*
 * Builds a link as a borderless button around a marked-up text label, so the button brings focus
 * and activation and the label brings the look. The click handler gets the address of the caller's
 * SheetLink, not a copy, so that object must outlive the row.
 */
#include "platform/gtk/link_row.h"

namespace {

// Shows the hand pointer over a link once it has a window of its own.
void useHandCursor(GtkWidget* widget, gpointer) {
    GdkWindow* window = gtk_button_get_event_window(GTK_BUTTON(widget));
    if (window != nullptr) {
        GdkCursor* hand = gdk_cursor_new_from_name(gtk_widget_get_display(widget), "pointer");
        gdk_window_set_cursor(window, hand);
        if (hand != nullptr) {
            g_object_unref(hand);
        }
    }
}

void linkClicked(GtkButton*, gpointer link) {
    openSheetLink(*static_cast<const SheetLink*>(link));
}

} // namespace

GtkWidget* sheetLinkRow(const SheetLink& link) {
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_widget_set_halign(row, GTK_ALIGN_CENTER);
    GtkWidget* label = gtk_label_new(link.label);
    gtk_widget_set_halign(label, GTK_ALIGN_END);
    gtk_box_pack_start(GTK_BOX(row), label, FALSE, FALSE, 0);

    // Escaping lets a text with & or < show as written instead of breaking the markup.
    gchar* markup = g_markup_printf_escaped(
        "<span foreground=\"#0000FF\" underline=\"single\">%s</span>", link.text);
    GtkWidget* text = gtk_label_new(nullptr);
    gtk_label_set_markup(GTK_LABEL(text), markup);
    g_free(markup);
    GtkWidget* button = gtk_button_new();
    gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
    gtk_container_add(GTK_CONTAINER(button), text);
    gtk_widget_set_name(button, link.text);
    g_signal_connect(button, "clicked", G_CALLBACK(linkClicked), const_cast<SheetLink*>(&link));
    // Runs after the button's own realize handler, which makes the event window; before it there
    // would be no window to set a cursor on.
    g_signal_connect_after(button, "realize", G_CALLBACK(useHandCursor), nullptr);
    gtk_box_pack_start(GTK_BOX(row), button, FALSE, FALSE, 0);
    return row;
}
