// Kestrova.rc lays out the configuration page by hand; the texts it shows must be the ones the
// portable sheet and the product values name, and its pictures those the Linux build embeds.
#include "common/product.h"
#include "saver/settings/configuration_sheet.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Checks the resource script as plain text, without compiling it: each test loads the whole file
// here and searches it for exact substrings, so case, spacing and quoting all count. A file that
// cannot be opened gives an empty string.
std::string resourceScript() {
    std::ifstream in(KESTROVA_RESOURCE_SCRIPT);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

TEST(ResourceScript, ShowsTheSheetsTextsUnderTheirControlIds) {
    const std::string script = resourceScript();
    // Stops at an unreadable script, which would otherwise fail every search below and hide the
    // cause.
    ASSERT_FALSE(script.empty());
    for (const SheetCheckBox& box : kSheetCheckBoxes) {
        // Text "Abc" with id 1153 is sought as "Abc", 1153 with one space after the comma.
        EXPECT_NE(script.find(quoted(box.text) + ", " + std::to_string(box.controlId)),
                  std::string::npos)
            << box.text;
    }
    for (const SheetLink& link : {sheetWebLink(), sheetMailLink()}) {
        EXPECT_NE(script.find(quoted(link.text) + ", " + std::to_string(link.controlId)),
                  std::string::npos)
            << link.text;
        // Sought without an id, so it may stand anywhere in the script.
        EXPECT_NE(script.find(quoted(link.label)), std::string::npos) << link.label;
    }
    EXPECT_NE(script.find(quoted(kOwnershipNotice)), std::string::npos);
    // Here the id comes before the text, the reverse of the controls above.
    EXPECT_NE(script.find("1 \"Kestrova\""), std::string::npos);
    EXPECT_NE(script.find("1007 \"Kestrova\""), std::string::npos);
}

TEST(ResourceScript, NamesThePicturesOfTheLinuxBuildUnderTheSameIds) {
    const std::string script = resourceScript();
    for (const char* line :
         {"142 JPG \"font.jpg\"", "222 JPG \"preview.jpg\"", "188 tga \"flare188.tga\"",
          "189 tga \"flare189.tga\"", "190 tga \"flare190.tga\"", "192 tga \"flare192.tga\"",
          "193 tga \"flare193.tga\"", "145 BITMAP \"banner.bmp\""}) {
        EXPECT_NE(script.find(line), std::string::npos) << line;
    }
}

} // namespace
