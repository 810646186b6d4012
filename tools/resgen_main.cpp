// kestrova-resgen: makes every picture the saver embeds and writes them into a folder.
#include "tools/resource_set.h"

#include <cstdio>
#include <string>

// Exit codes separate the outcomes: 0 when the pictures were written, 1 when generation failed, 2
// for a bad command line.
int main(int argc, char** argv) {
    std::string fontFolder = kDefaultFontFolder;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--font-folder" && i + 1 < argc) {
            fontFolder = argv[++i];
        } else if (out.empty() && !a.empty() && a[0] != '-') {
            out = a;
        } else {
            // Clearing the folder sends a second folder, an unknown option or --font-folder
            // without a value to the usage message, even if a valid folder came earlier.
            out.clear();
            break;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: kestrova-resgen [--font-folder DIR] OUTPUT-FOLDER\n"
                             "Writes the saver's font, preview, flare and banner pictures.\n");
        return 2;
    }
    std::string error;
    if (!generateResources(out, fontFolder, error)) {
        std::fprintf(stderr, "kestrova-resgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
