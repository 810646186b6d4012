/*
 * Builds the sheet from nested GTK boxes and runs it in a main loop until it is destroyed.
 * runSettingsSheet puts the configuration's start and end steps around showSheet, which assembles
 * the page, connects the signals and blocks in gtk_main(). Closing goes by signals: responded
 * destroys the dialog, and the dialog's destroy signal quits the loop. The handlers get plain
 * addresses of the links and box entries, which therefore have to stay valid until the loop ends.
 */
#include "platform/gtk/settings_sheet.h"

#include "platform/gtk/idle_row.h"
#include "platform/gtk/link_row.h"

#include "common/product.h"
#include "platform/platform.h"
#include "saver/settings/configuration_sheet.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kPageBorder = 12;

// Decodes the embedded bitmap through a pixbuf loader. A missing resource, a missing bmp loader or
// data that cannot be decoded ends in an empty image inside the frame, so the page is built either
// way.
GtkWidget* bannerPicture() {
    ResourceBytes bytes;
    GdkPixbuf* picture = nullptr;
    if (platformFindResource("BITMAP", kBannerBitmapId, bytes)) {
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("bmp", nullptr);
        if (loader != nullptr) {
            if (gdk_pixbuf_loader_write(loader, bytes.data, bytes.size, nullptr) &&
                gdk_pixbuf_loader_close(loader, nullptr)) {
                picture = gdk_pixbuf_loader_get_pixbuf(loader);
                if (picture != nullptr) {
                    // The loader owns the pixbuf and lets go of it when unreferenced below, so a
                    // reference of our own carries the picture past that point.
                    g_object_ref(picture);
                }
            }
            g_object_unref(loader);
        }
    }
    GtkWidget* image = picture != nullptr ? gtk_image_new_from_pixbuf(picture) : gtk_image_new();
    if (picture != nullptr) {
        g_object_unref(picture);
    }
    GtkWidget* frame = gtk_frame_new(nullptr); // the sunken border around the picture
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(frame), image);
    gtk_widget_set_halign(frame, GTK_ALIGN_CENTER);
    return frame;
}

GtkWidget* centredLabel(const std::string& text) {
    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_widget_set_halign(label, GTK_ALIGN_CENTER);
    return label;
}

void boxToggled(GtkToggleButton* button, gpointer box) {
    sheetBoxClicked(*static_cast<const SheetCheckBox*>(box), gtk_toggle_button_get_active(button));
}

GtkWidget* checkBoxRow() {
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16);
    gtk_widget_set_halign(row, GTK_ALIGN_CENTER);
    for (const SheetCheckBox& box : kSheetCheckBoxes) {
        GtkWidget* check = gtk_check_button_new_with_label(box.text);
        // Set before the handler is connected; otherwise showing the stored state would count as a
        // click and run sheetBoxClicked.
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), sheetBoxChecked(box));
        g_signal_connect(check, "toggled", G_CALLBACK(boxToggled),
                         const_cast<SheetCheckBox*>(&box));
        gtk_box_pack_start(GTK_BOX(row), check, FALSE, FALSE, 0);
    }
    return row;
}

GtkWidget* introductionPage(const SheetLink& mail, const SheetLink& web) {
    GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_container_set_border_width(GTK_CONTAINER(page), kPageBorder);
    gtk_box_pack_start(GTK_BOX(page), bannerPicture(), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(page), centredLabel(sheetVersionLine()), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(page), centredLabel(kOwnershipNotice), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(page), sheetLinkRow(mail), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(page), sheetLinkRow(web), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(page), checkBoxRow(), FALSE, FALSE, 6);
    gtk_box_pack_start(GTK_BOX(page), idleWatcherRow(), FALSE, FALSE, 0);
    return page;
}

// Help keeps the sheet open; OK, Escape and the close box end it.
void responded(GtkDialog* dialog, gint response, gpointer) {
    if (response == GTK_RESPONSE_HELP) {
        openHelp();
        return;
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Makes the sheet transient for a window named by its X id, which may belong to another program.
// Without an id, or on a display that is not X11, where the id means nothing, the sheet is left as
// it is.
void stayInFrontOf(GtkWidget* sheet, uint64_t parentWindow) {
    if (parentWindow == 0) {
        return;
    }
    GdkDisplay* display = gtk_widget_get_display(sheet);
    if (!GDK_IS_X11_DISPLAY(display)) {
        return;
    }
    // Null when the id names no window: the sheet then stands on its own.
    GdkWindow* parent =
        gdk_x11_window_foreign_new_for_display(display, static_cast<Window>(parentWindow));
    if (parent != nullptr) {
        // Realizing creates the sheet's own GdkWindow, which would otherwise not exist until the
        // sheet is shown; the hint is thus in place before the sheet first appears.
        gtk_widget_realize(sheet);
        gdk_window_set_transient_for(gtk_widget_get_window(sheet), parent);
        g_object_unref(parent);
    }
}

void showSheet(uint64_t parentWindow) {
    // These two live in this stack frame while the link buttons point at them, which holds because
    // gtk_main() below blocks until the sheet is gone.
    const SheetLink mail = sheetMailLink();
    const SheetLink web = sheetWebLink();

    GtkWidget* sheet = gtk_dialog_new();
    gtk_window_set_title(GTK_WINDOW(sheet), kSheetCaption);
    gtk_window_set_resizable(GTK_WINDOW(sheet), FALSE);
    gtk_window_set_position(GTK_WINDOW(sheet), GTK_WIN_POS_CENTER);
    GtkWidget* notebook = gtk_notebook_new();
    gtk_notebook_append_page(GTK_NOTEBOOK(notebook), introductionPage(mail, web),
                             gtk_label_new(kIntroductionPageTitle));
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(sheet))), notebook, TRUE,
                       TRUE, 0);
    gtk_dialog_add_button(GTK_DIALOG(sheet), "OK", GTK_RESPONSE_OK);
    gtk_dialog_add_button(GTK_DIALOG(sheet), "Help", GTK_RESPONSE_HELP);
    gtk_dialog_set_default_response(GTK_DIALOG(sheet), GTK_RESPONSE_OK);
    g_signal_connect(sheet, "response", G_CALLBACK(responded), nullptr);
    g_signal_connect(sheet, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    stayInFrontOf(sheet, parentWindow);
    gtk_widget_show_all(sheet);
    gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(sheet), GTK_RESPONSE_OK));
    gtk_main();
}

} // namespace

int runSettingsSheet(uint64_t parentWindow) {
    // Set before GTK starts, since it is read during start-up; the final 0 keeps a value that is
    // already in the environment.
    setenv("NO_AT_BRIDGE", "1", 0); // no wait for an accessibility bus that may not be there
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "kestrova: the settings sheet needs a display\n");
        return 1;
    }
    // False skips the sheet, but the end steps below still run. The return for a missing display
    // comes before both steps.
    if (beginConfiguration()) {
        showSheet(parentWindow);
    }
    endConfiguration();
    return 0;
}
