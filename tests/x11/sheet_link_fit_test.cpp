// The settings sheet's links laid out by GTK on a real X server: each link's text must fit the
// space its label is given, so that the address shows whole.
// GoogleTest comes before Xlib and GDK, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "common/product.h"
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
    while (gtk_events_pending() || gtk_widget_get_allocated_width(texts[0]) <= 1) {
        gtk_main_iteration();
    }
    for (GtkWidget* text : texts) {
        const char* shown = gtk_label_get_text(GTK_LABEL(text));
        int width = 0;
        int height = 0;
        pango_layout_get_pixel_size(gtk_label_get_layout(GTK_LABEL(text)), &width, &height);
        EXPECT_GT(width, 0) << shown;
        EXPECT_LE(width, gtk_widget_get_allocated_width(text)) << shown;
        EXPECT_LE(height, gtk_widget_get_allocated_height(text)) << shown;
    }
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(texts[0])), kContactEmailAddress);
    gtk_widget_destroy(window);
}

} // namespace
