// The settings sheet's links and the idle watcher's row laid out by GTK on a real X server: each
// text must fit the space its label is given, so that it shows whole.
// GoogleTest comes before Xlib and GDK, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "common/product.h"
#include "platform/gtk/idle_row.h"
#include "platform/gtk/link_row.h"
#include "tests/x11/x_session.h"

#include <cstdlib>

namespace {

// The label that shows the link's text: inside the row's button.
GtkWidget* linkText(GtkWidget* row) {
    GList* parts = gtk_container_get_children(GTK_CONTAINER(row));
    GtkWidget* button = GTK_WIDGET(g_list_nth_data(parts, 1));
    g_list_free(parts);
    return button != nullptr ? gtk_bin_get_child(GTK_BIN(button)) : nullptr;
}

// Lays out what has been shown until `widget` has its size.
void laidOut(GtkWidget* widget) {
    while (gtk_events_pending() || gtk_widget_get_allocated_width(widget) <= 1) {
        gtk_main_iteration();
    }
}

void expectTextFits(GtkWidget* label) {
    const char* shown = gtk_label_get_text(GTK_LABEL(label));
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(gtk_label_get_layout(GTK_LABEL(label)), &width, &height);
    EXPECT_GT(width, 0) << shown;
    EXPECT_LE(width, gtk_widget_get_allocated_width(label)) << shown;
    EXPECT_LE(height, gtk_widget_get_allocated_height(label)) << shown;
}

TEST(SheetLinks, EachAddressFitsTheLabelGtkGivesIt) {
    XSession x;
    ASSERT_TRUE(x.ready());
    setenv("DISPLAY", x.name().c_str(), 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));

    const SheetLink links[] = {sheetMailLink(), sheetWebLink()};
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE); // as the sheet: its natural size
    GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_container_add(GTK_CONTAINER(window), page);
    GtkWidget* texts[2] = {};
    for (int i = 0; i < 2; ++i) {
        GtkWidget* row = sheetLinkRow(links[i]);
        gtk_box_pack_start(GTK_BOX(page), row, FALSE, FALSE, 0);
        texts[i] = linkText(row);
        ASSERT_NE(texts[i], nullptr);
    }
    gtk_widget_show_all(window);
    laidOut(texts[0]);
    for (GtkWidget* text : texts) {
        expectTextFits(text);
    }
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(texts[0])), kContactEmailAddress);
    gtk_widget_destroy(window);
}

// "Start after [N] minutes of inactivity": both texts whole, and the minutes field wide enough
// for the largest number it takes.
TEST(SheetIdleRow, ItsTextsAndTheLargestMinutesFit) {
    XSession x;
    ASSERT_TRUE(x.ready());
    setenv("DISPLAY", x.name().c_str(), 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("XDG_CONFIG_HOME", (x.folder() + "/config").c_str(), 1); // no entry there: off
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    GtkWidget* row = idleWatcherRow();
    gtk_container_add(GTK_CONTAINER(window), row);
    GList* parts = gtk_container_get_children(GTK_CONTAINER(row));
    ASSERT_EQ(g_list_length(parts), 3u);
    GtkWidget* check = GTK_WIDGET(g_list_nth_data(parts, 0));
    GtkWidget* minutes = GTK_WIDGET(g_list_nth_data(parts, 1));
    GtkWidget* after = GTK_WIDGET(g_list_nth_data(parts, 2));
    g_list_free(parts);
    GtkWidget* before = gtk_bin_get_child(GTK_BIN(check));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(before)), "Start after");
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(after)), "minutes of inactivity");
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)));

    gtk_entry_set_text(GTK_ENTRY(minutes), "120");
    gtk_widget_show_all(window);
    laidOut(after);
    expectTextFits(before);
    expectTextFits(after);
    // The digits against the field's text area (the entry less its frame and the two buttons).
    int textWidth = 0;
    pango_layout_get_pixel_size(gtk_entry_get_layout(GTK_ENTRY(minutes)), &textWidth, nullptr);
    GdkRectangle textArea{};
    gtk_entry_get_text_area(GTK_ENTRY(minutes), &textArea);
    EXPECT_GT(textWidth, 0);
    EXPECT_LE(textWidth, textArea.width);
    gtk_widget_destroy(window);
}

} // namespace
