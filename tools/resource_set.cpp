/*
 * Turns a fixed list of file names into encoded pictures on disk. generateResources loads the
 * regular and bold faces, then walks resourceFiles(), has makeFile draw and encode each picture in
 * memory, and writes the bytes out. The file name is the link between the list and the drawing
 * code.
 */
#include "tools/resource_set.h"

#include "tools/flare_pictures.h"
#include "tools/font_sheet.h"
#include "tools/image_writers.h"
#include "tools/nebula_pictures.h"
#include "tools/pcf_font.h"

#include <cstring>

const std::vector<ResourceFile>& resourceFiles() {
    static const std::vector<ResourceFile> files = {
        {"font.jpg", "JPG", 142},     {"preview.jpg", "JPG", 222},   {"flare188.tga", "tga", 188},
        {"flare189.tga", "tga", 189}, {"flare190.tga", "tga", 190},  {"flare192.tga", "tga", 192},
        {"flare193.tga", "tga", 193}, {"banner.bmp", "BITMAP", 145},
    };
    return files;
}

namespace {

std::vector<uint8_t> makeFile(const char* fileName, const PcfFont& face, const PcfFont& bold) {
    const std::string name = fileName;
    if (name == "font.jpg") {
        return encodeJpeg(makeFontSheet(face), 95, true); // full chroma keeps the glyphs crisp
    }
    if (name == "preview.jpg") {
        return encodeJpeg(makePreviewPicture(), 90, false);
    }
    if (name == "flare188.tga") {
        return encodeTga(makeFlareGlow());
    }
    if (name == "flare189.tga") {
        return encodeTga(makeFlareRingedGlow());
    }
    if (name == "flare190.tga") {
        return encodeTga(makeFlareRing());
    }
    if (name == "flare192.tga") {
        return encodeTga(makeFlareRimDisc());
    }
    if (name == "flare193.tga") {
        return encodeTga(makeFlareGreyDisc());
    }
    // The banner is the fallback for any name not matched above, so a new entry in resourceFiles()
    // needs its own branch here.
    return encodeBmp(makeBanner(bold));
}

} // namespace

bool generateResources(const std::string& folder, const std::string& fontFolder,
                       std::string& error) {
    PcfFont face;
    PcfFont bold;
    // Both faces load before anything is written, so a missing font leaves the output folder
    // untouched; load has already filled in the message.
    if (!face.load(fontFolder + "/8x13.pcf.gz", error) ||
        !bold.load(fontFolder + "/8x13B.pcf.gz", error)) {
        return false;
    }
    for (const ResourceFile& file : resourceFiles()) {
        const std::string path = folder + "/" + file.fileName;
        if (!writeFile(path, makeFile(file.fileName, face, bold))) {
            error = "cannot write " + path;
            // Stops at the first failed write; files written earlier stay in the folder.
            return false;
        }
    }
    return true;
}
