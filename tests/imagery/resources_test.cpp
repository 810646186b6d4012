/*
 * Ties together three copies of the resources: what the generator makes, what is committed in the
 * source tree and what is built into the program. One test compares fresh output with the
 * committed files, another compares the committed files with the built-in bytes, and both walk the
 * list from resourceFiles(). The remaining tests cover lookup by type and id and read a few header
 * fields of the pictures.
 */
#include "platform/platform.h"
#include "tools/resource_set.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, not an error, so callers that care must
// check for that.
std::vector<unsigned char> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
}

// The source folder is fixed at compile time, so the source tree must still be in place when the
// tests run.
const fs::path kCommitted = fs::path(KESTROVA_SOURCE_DIR) / "resources";

class GeneratedResources : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp needs the six X at the end and overwrites them in place, so the string must be
        // writable and folder_ is taken from it afterwards.
        std::string pattern = (fs::temp_directory_path() / "kestrova-resgen-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

TEST_F(GeneratedResources, GeneratorRebuildsTheCommittedFilesByteForByte) {
    std::string error;
    ASSERT_TRUE(generateResources(folder_.string(), kDefaultFontFolder, error)) << error;
    for (const ResourceFile& file : resourceFiles()) {
        const auto made = readFile(folder_ / file.fileName);
        const auto committed = readFile(kCommitted / file.fileName);
        // Without this check, a file missing on both sides would compare as equal.
        ASSERT_FALSE(committed.empty()) << file.fileName;
        // Compared inside EXPECT_TRUE so that a mismatch prints the two sizes and not the file
        // contents.
        EXPECT_TRUE(made == committed)
            << file.fileName << " differs from the committed file (" << made.size()
            << " bytes made, " << committed.size() << " committed); rerun kestrova-resgen";
    }
}

TEST_F(GeneratedResources, AMissingFaceIsReportedNotWritten) {
    std::string error;
    // The font folder lies inside the new, empty temporary folder, so it cannot exist; the message
    // must name it.
    EXPECT_FALSE(generateResources(folder_.string(), (folder_ / "no-fonts").string(), error));
    EXPECT_NE(error.find("no-fonts"), std::string::npos) << error;
}

TEST(EmbeddedResources, EveryFileIsBuiltInUnderItsTypeAndId) {
    for (const ResourceFile& file : resourceFiles()) {
        ResourceBytes bytes;
        ASSERT_TRUE(platformFindResource(file.type, file.id, bytes)) << file.fileName;
        const auto committed = readFile(kCommitted / file.fileName);
        EXPECT_TRUE(std::vector<unsigned char>(bytes.data, bytes.data + bytes.size) == committed)
            << file.fileName;
    }
}

struct Lookup {
    const char* type;
    int id;
    bool found;
};

class ResourceLookup : public ::testing::TestWithParam<Lookup> {};

TEST_P(ResourceLookup, TypeIsMatchedWithoutRegardToCase) {
    const Lookup c = GetParam();
    ResourceBytes bytes;
    EXPECT_EQ(platformFindResource(c.type, c.id, bytes), c.found);
    // A failed lookup must leave the data pointer null, so callers can test either the result or
    // the pointer.
    EXPECT_EQ(bytes.data != nullptr, c.found);
}

// Case may differ but the name must match in full: "JPEG" does not find "JPG" 142. An empty or
// null type finds nothing and must not crash.
INSTANTIATE_TEST_SUITE_P(Names, ResourceLookup,
                         ::testing::Values(Lookup{"JPG", 142, true}, Lookup{"jpg", 222, true},
                                           Lookup{"TGA", 192, true}, Lookup{"tga", 193, true},
                                           Lookup{"Bitmap", 145, true}, Lookup{"JPG", 188, false},
                                           Lookup{"tga", 191, false}, Lookup{"JPEG", 142, false},
                                           Lookup{"", 142, false}, Lookup{nullptr, 142, false}),
                         [](const ::testing::TestParamInfo<Lookup>& info) {
                             // Test names may not come from a null pointer, and an empty type
                             // would not show in them, so these rows become Null142 and Empty142.
                             const char* type = info.param.type;
                             return std::string(type == nullptr ? "Null"
                                                : *type == 0    ? "Empty"
                                                                : type) +
                                    std::to_string(info.param.id);
                         });

TEST(EmbeddedResources, PicturesHaveTheirDocumentedSizes) {
    ResourceBytes tga;
    ASSERT_TRUE(platformFindResource("tga", 192, tga));
    // TGA and BMP store numbers low byte first; << binds tighter than |, so bytes 64 and 0 give
    // 64.
    EXPECT_EQ(tga.data[12] | tga.data[13] << 8, 64);
    EXPECT_EQ(tga.data[14] | tga.data[15] << 8, 64);
    EXPECT_EQ(tga.data[16], 32);
    for (int id : {188, 189, 190, 193}) {
        ASSERT_TRUE(platformFindResource("tga", id, tga));
        EXPECT_EQ(tga.data[16], 24) << id;
        // 12288 pixel bytes plus the header make 12306, which leaves no room for a palette,
        // compression or a trailer.
        EXPECT_EQ(tga.size, 18u + 64 * 64 * 3) << id;
    }
    ResourceBytes bmp;
    ASSERT_TRUE(platformFindResource("BITMAP", 145, bmp));
    // 54 bytes are the two BMP headers; the check must come before the fields below are read.
    ASSERT_GT(bmp.size, 54u);
    EXPECT_EQ(bmp.data[0], 'B');
    EXPECT_EQ(bmp.data[1], 'M');
    // The field is four bytes wide, but the low two are enough: 0 | 2 << 8 is 512.
    EXPECT_EQ(bmp.data[18] | bmp.data[19] << 8, 512); // width
    EXPECT_EQ(bmp.data[22] | bmp.data[23] << 8, 180); // height
    EXPECT_EQ(bmp.data[28], 24);                      // bits per pixel
}

} // namespace
