// kestrova-test-kwin-screenshot: what KWin shows on its active output, as a PNG, read through
// KWin's org.kde.KWin.ScreenShot2 service (which lets any client in when KWin runs with
// KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1), at the output's pixels. Usage:
// kestrova-test-kwin-screenshot OUT.png It runs as the user of the session bus, which lets no other
// user in.
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

// Values of QImage::Format that KWin hands out.
constexpr uint32_t kQtRgb32 = 4;
constexpr uint32_t kQtArgb32 = 5;
constexpr uint32_t kQtArgb32Premultiplied = 6;
constexpr uint32_t kQtRgbx8888 = 16;
constexpr uint32_t kQtRgba8888 = 17;
constexpr uint32_t kQtRgba8888Premultiplied = 18;

uint32_t resultOf(GVariant* results, const char* key) {
    uint32_t value = 0;
    g_variant_lookup(results, key, "u", &value);
    return value;
}

std::vector<uint8_t> readAll(int fd) {
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0) {
            return bytes;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

// The raw image as RGB rows; empty when its format is not one of those above.
std::vector<uint8_t> toRgb(const std::vector<uint8_t>& raw, uint32_t format, uint32_t width,
                           uint32_t height, uint32_t stride) {
    std::vector<uint8_t> rgb;
    if (raw.size() < static_cast<size_t>(stride) * height) {
        return rgb;
    }
    const bool wordOrder =
        format == kQtRgb32 || format == kQtArgb32 || format == kQtArgb32Premultiplied;
    const bool byteOrder =
        format == kQtRgbx8888 || format == kQtRgba8888 || format == kQtRgba8888Premultiplied;
    if (!wordOrder && !byteOrder) {
        return rgb;
    }
    rgb.reserve(static_cast<size_t>(width) * height * 3);
    for (uint32_t row = 0; row < height; ++row) {
        const uint8_t* pixel = raw.data() + static_cast<size_t>(row) * stride;
        for (uint32_t column = 0; column < width; ++column, pixel += 4) {
            if (wordOrder) { // 0xAARRGGBB in the machine's (little-endian) order
                rgb.insert(rgb.end(), {pixel[2], pixel[1], pixel[0]});
            } else {
                rgb.insert(rgb.end(), {pixel[0], pixel[1], pixel[2]});
            }
        }
    }
    return rgb;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrova-test-kwin-screenshot OUT.png\n");
        return 2;
    }
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        std::fprintf(stderr, "kestrova-test-kwin-screenshot: no session bus: %s\n", error->message);
        return 3;
    }
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return 3;
    }
    GUnixFDList* fds = g_unix_fd_list_new_from_array(&pipeEnds[1], 1); // takes the write end
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    // The output's own pixels: without this a scaled output comes at its logical size.
    g_variant_builder_add(&options, "{sv}", "native-resolution", g_variant_new_boolean(TRUE));
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        bus, "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2",
        "CaptureActiveScreen", g_variant_new("(a{sv}h)", &options, 0), G_VARIANT_TYPE("(a{sv})"),
        G_DBUS_CALL_FLAGS_NONE, 10000, fds, nullptr, nullptr, &error);
    g_object_unref(fds); // closes this process's copy of the write end: KWin's is the last
    if (reply == nullptr) {
        std::fprintf(stderr, "kestrova-test-kwin-screenshot: %s\n", error->message);
        return 4;
    }
    GVariant* results = g_variant_get_child_value(reply, 0);
    const uint32_t width = resultOf(results, "width");
    const uint32_t height = resultOf(results, "height");
    const uint32_t stride = resultOf(results, "stride");
    const uint32_t format = resultOf(results, "format");
    const std::vector<uint8_t> rgb = toRgb(readAll(pipeEnds[0]), format, width, height, stride);
    if (rgb.empty()) {
        std::fprintf(stderr,
                     "kestrova-test-kwin-screenshot: no picture read (%ux%u, stride %u, format "
                     "%u)\n",
                     width, height, stride, format);
        return 5;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, argv[1], 0, rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "kestrova-test-kwin-screenshot: cannot write %s\n", argv[1]);
        return 6;
    }
    return 0;
}
