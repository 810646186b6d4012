// The setting classes on a real settings file: loading with write-back, the stored-value edge
// cases, write-through, and that lines the program does not know survive.
#include "common/key_path.h"
#include "saver/settings/registry_setting.h"
#include "tests/settings/store_folder.h"

#include <filesystem>
#include <string>
#include <strings.h>
#include <sys/stat.h>

namespace {

enum class Kind { Flag, Int, String };

// One load: defaultNumber serves flags, where any nonzero number means true, and integers;
// defaultText serves strings alone and stays nullptr for the rest.
struct LoadCase {
    const char* title;
    std::string stored; // value lines in the key's section before the start
    Kind kind;
    const char* name;
    int32_t defaultNumber;
    const char* defaultText;
    std::string expectedValue;
    std::string expectedLine; // the value's one line in the file afterwards
};

// Constructing the setting loads it and writes it back, so a temporary object is enough. A flag is
// printed as a number, so a stored 2 comes out as "2".
std::string loadedValue(const LoadCase& c) {
    switch (c.kind) {
    case Kind::Flag:
        return std::to_string(RegistryFlag(kKeyPath, c.name, c.defaultNumber != 0).value);
    case Kind::Int:
        return std::to_string(RegistryInt(kKeyPath, c.name, c.defaultNumber).get());
    case Kind::String:
        return RegistryString(kKeyPath, c.name, c.defaultText).get();
    }
    return "";
}

// Each search resumes one character after the last match, so overlapping matches count too: "aa"
// is found twice in "aaa".
size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Counts the lines that begin with the quoted name in whatever case, so a leftover in another
// spelling counts too. A quote must follow the name: for BCS it has to be at index 4, which rules
// out "BCSX".
size_t linesNaming(const std::string& text, const std::string& name) {
    size_t count = 0;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // On a last line without a newline end is npos, and substr cuts the oversized length down
        // to what is left.
        const std::string line = text.substr(start, end - start);
        if (line.size() > name.size() + 1 && line[0] == '"' &&
            strncasecmp(line.c_str() + 1, name.c_str(), name.size()) == 0 &&
            line[name.size() + 1] == '"') {
            ++count;
        }
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return count;
}

// The longest text that loads and the first that is too long. They stand before loadCases because
// its initializers use them and initialization follows the order of definition.
const std::string k499(499, 'x');
const std::string k500(500, 'x');

// Numbers are read as signed 32 bits: 3b2 is 3*256 + 11*16 + 2 = 946, and fffffffb is -5. The
// expected line has eight lower-case digits and the program's spelling of the name, so 3c turns
// into 0000003c. The last case keeps its carriage return, so its expected line ends in one.
const LoadCase loadCases[] = {
    {"missing value takes its default", "", Kind::Flag, "VsyncEnabled", 1, nullptr, "1",
     "\"VsyncEnabled\"=dword:00000001"},
    {"flag stored as 2 stays 2", "\"ShowTextOverlays\"=dword:00000002\n", Kind::Flag,
     "ShowTextOverlays", 1, nullptr, "2", "\"ShowTextOverlays\"=dword:00000002"},
    {"power saving flag stored as 2 stays 2", "\"PermitMonitorPowerSaving\"=dword:00000002\n",
     Kind::Flag, "PermitMonitorPowerSaving", 0, nullptr, "2",
     "\"PermitMonitorPowerSaving\"=dword:00000002"},
    {"vsync stored as 5 stays 5", "\"VsyncEnabled\"=dword:00000005\n", Kind::Flag, "VsyncEnabled",
     1, nullptr, "5", "\"VsyncEnabled\"=dword:00000005"},
    {"number stays as stored", "\"IPResFailures\"=dword:000003b2\n", Kind::Int, "IPResFailures", 0,
     nullptr, "946", "\"IPResFailures\"=dword:000003b2"},
    {"negative number", "\"BCS\"=dword:fffffffb\n", Kind::Int, "BCS", 0, nullptr, "-5",
     "\"BCS\"=dword:fffffffb"},
    {"upper-case hex digits", "\"BCS\"=dword:0000003C\n", Kind::Int, "BCS", 0, nullptr, "60",
     "\"BCS\"=dword:0000003c"},
    {"short hex", "\"BCS\"=dword:3c\n", Kind::Int, "BCS", 0, nullptr, "60",
     "\"BCS\"=dword:0000003c"},
    {"DWORD under a text name becomes its decimal text", "\"AppDir\"=dword:0000002a\n",
     Kind::String, "AppDir", 0, "", "42", "\"AppDir\"=\"42\""},
    {"negative DWORD under a text name", "\"AppDir\"=dword:ffffffff\n", Kind::String, "AppDir", 0,
     "", "-1", "\"AppDir\"=\"-1\""},
    {"499 characters fit", "\"AppDir\"=\"" + k499 + "\"\n", Kind::String, "AppDir", 0, "", k499,
     "\"AppDir\"=\"" + k499 + "\""},
    {"500 characters become the default", "\"AppDir\"=\"" + k500 + "\"\n", Kind::String, "AppDir",
     0, "", "", "\"AppDir\"=\"\""},
    {"escaped backslashes and quotes", "\"AppDir\"=\"C:\\\\Kes \\\"trova\\\\\"\n", Kind::String,
     "AppDir", 0, "", "C:\\Kes \"trova\\", "\"AppDir\"=\"C:\\\\Kes \\\"trova\\\\\""},
    {"a single backslash stands for itself", "\"AppDir\"=\"C:\\Kestrova\"\n", Kind::String,
     "AppDir", 0, "", "C:\\Kestrova", "\"AppDir\"=\"C:\\\\Kestrova\""},
    {"text under a flag name gives the default as a DWORD", "\"UseFastCodec\"=\"1\"\n", Kind::Flag,
     "UseFastCodec", 0, nullptr, "0", "\"UseFastCodec\"=dword:00000000"},
    {"binary under a number name gives the default", "\"BCS\"=hex:3c,00,00,00\n", Kind::Int, "BCS",
     0, nullptr, "0", "\"BCS\"=dword:00000000"},
    {"nine hex digits are no DWORD", "\"BCS\"=dword:00000003c\n", Kind::Int, "BCS", 7, nullptr, "7",
     "\"BCS\"=dword:00000007"},
    {"other type under a text name gives the default", "\"AppDir\"=hex(2):41,00\n", Kind::String,
     "AppDir", 0, "dflt", "dflt", "\"AppDir\"=\"dflt\""},
    {"names match without regard to case", "\"videohz\"=dword:00000001\n", Kind::Flag, "VideoHz", 0,
     nullptr, "1", "\"VideoHz\"=dword:00000001"},
    {"of two lines of one name the last counts and one stays",
     "\"BCS\"=dword:00000001\n\"BCS\"=dword:00000002\n", Kind::Int, "BCS", 0, nullptr, "2",
     "\"BCS\"=dword:00000002"},
    {"blanks around the equals sign and a carriage return", "\"BCS\" = dword:0000000a\r\n",
     Kind::Int, "BCS", 0, nullptr, "10", "\"BCS\"=dword:0000000a\r"},
};

using RegistrySettingTest = StoreFolder;

TEST_F(RegistrySettingTest, LoadingTakesTheStoredValueOrTheDefaultAndWritesItBack) {
    for (const LoadCase& c : loadCases) {
        SCOPED_TRACE(c.title);
        writeSettings(c.stored);
        EXPECT_EQ(loadedValue(c), c.expectedValue);
        const std::string file = readRaw(settingsFile);
        // The newline pins the end of the line, so a value with extra characters behind it does
        // not match.
        EXPECT_EQ(occurrences(file, c.expectedLine + "\n"), 1u) << file;
        // The old line must have been rewritten, not joined by a second one, as when videohz
        // becomes VideoHz.
        EXPECT_EQ(linesNaming(file, c.name), 1u) << file;
    }
}

// Starts without folder or file; the constructors alone create both. Values are appended in the
// order the settings are constructed, which the exact comparison of the file depends on.
TEST_F(RegistrySettingTest, FirstLoadCreatesTheFolderAndFileWithTypedDefaults) {
    ASSERT_FALSE(exists(keyFolder));
    EXPECT_EQ(RegistryFlag(kKeyPath, "ShowTextOverlays", true).value, 1);
    EXPECT_EQ(RegistryInt(kKeyPath, "BCS", 0).get(), 0);
    EXPECT_STREQ(RegistryString(kKeyPath, "AppDir", "").get(), "");
    EXPECT_EQ(readRaw(settingsFile), settingsFileStart() + "\"ShowTextOverlays\"=dword:00000001\n"
                                                           "\"BCS\"=dword:00000000\n"
                                                           "\"AppDir\"=\"\"\n");
}

// Each fresh object gets a default that differs from the number just set, so the right answer can
// only come from the file.
TEST_F(RegistrySettingTest, SettersWriteThroughAtOnce) {
    RegistryFlag overlays(kKeyPath, "ShowTextOverlays", true);
    overlays.set(false);
    EXPECT_EQ(overlays.value, 0);
    EXPECT_EQ(RegistryFlag(kKeyPath, "ShowTextOverlays", true).value, 0);
    overlays.set(true);
    EXPECT_EQ(RegistryFlag(kKeyPath, "ShowTextOverlays", false).value, 1);

    RegistryInt close(kKeyPath, "BCS", 0);
    close.set(-7);
    EXPECT_EQ(close.get(), -7);
    EXPECT_NE(readRaw(settingsFile).find("\"BCS\"=dword:fffffff9\n"), std::string::npos);
    EXPECT_EQ(RegistryInt(kKeyPath, "BCS", 0).get(), -7);
}

// increment adds to the number in the file, not to the cached one, and falls back on the cached
// one when the file holds no usable number.
TEST_F(RegistrySettingTest, IncrementCountsOnTheStoredValue) {
    RegistryInt starts(kKeyPath, "UCS", 0);
    starts.increment();
    EXPECT_EQ(starts.get(), 1);
    // Another process counted meanwhile: its starts are kept and this one adds to them.
    writeSettings("\"UCS\"=dword:00000009\n");
    // The object still caches 1, so 10 shows that the stored 9 was read again.
    starts.increment();
    EXPECT_EQ(starts.get(), 10);
    EXPECT_EQ(RegistryInt(kKeyPath, "UCS", 0).get(), 10);
    // The stored value is no DWORD any more: the count goes on from the cached one.
    writeSettings("\"UCS\"=\"garbage\"\n");
    starts.increment();
    EXPECT_EQ(starts.get(), 11);
    EXPECT_EQ(RegistryInt(kKeyPath, "UCS", 0).get(), 11);
}

// 7fffffff plus 1 is 80000000, which read as signed is INT32_MIN. A plain signed addition would be
// undefined here.
TEST_F(RegistrySettingTest, IncrementWrapsInsteadOfOverflowing) {
    writeSettings("\"UCA\"=dword:7fffffff\n");
    RegistryInt starts(kKeyPath, "UCA", 0);
    starts.increment();
    EXPECT_EQ(starts.get(), INT32_MIN);
}

// Changing BCS and adding LowBandwidth must leave the rest byte for byte as it was, including the
// continued value, the lines with a missing or empty name and the second key.
TEST_F(RegistrySettingTest, LinesAndValuesItDoesNotKnowAreKept) {
    const std::string before = "; kept comment\n"
                               "\"Unknown\"=hex:01,02,\\\n"
                               "  03,04\n"
                               "@=\"the key's default value\"\n"
                               "=dword:00000001\n"
                               "\"\"=dword:00000001\n"
                               "\"BCS\"=dword:00000001\n"
                               "\n"
                               "[HKEY_CURRENT_USER\\Software\\Other]\n"
                               "\"BCS\"=dword:00000063\n";
    writeSettings(before);
    RegistryInt close(kKeyPath, "BCS", 0);
    EXPECT_EQ(close.get(), 1); // the other key's BCS is not ours
    close.set(30);
    RegistryInt added(kKeyPath, "LowBandwidth", 4);
    std::string expected = before;
    // The old line is 20 characters long: 5 for the quoted name, 1 for the equals sign, 6 for
    // dword: and 8 digits. 30 is 1e in hex.
    expected.replace(expected.find("\"BCS\"=dword:00000001"), 20, "\"BCS\"=dword:0000001e");
    // The match begins at the newline ending the BCS line, so one further is the end of our
    // section, ahead of the blank line that separates the keys.
    expected.insert(expected.find("\n\n[") + 1, "\"LowBandwidth\"=dword:00000004\n");
    EXPECT_EQ(readRaw(settingsFile), settingsFileStart() + expected);
}

// The file keeps its own style: the mark, the other header and the lower-case key stay, and the
// added line ends in carriage return and newline like its neighbours.
TEST_F(RegistrySettingTest, KeyAndHeaderAreFoundWhateverTheirCaseAndAMarkBeforeTheHeader) {
    std::filesystem::create_directories(keyFolder);
    writeRaw(settingsFile, "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
                           "[hkey_current_user\\software\\tavrenith\\kestrova]\r\n"
                           "\"BCS\"=dword:0000003c\r\n");
    EXPECT_EQ(RegistryInt(kKeyPath, "BCS", 0).get(), 60);
    RegistryInt(kKeyPath, "UCC", 3);
    EXPECT_EQ(readRaw(settingsFile), "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
                                     "[hkey_current_user\\software\\tavrenith\\kestrova]\r\n"
                                     "\"BCS\"=dword:0000003c\r\n"
                                     "\"UCC\"=dword:00000003\r\n");
}

// A value line above every key belongs to none, so BCS loads its default 0. The stray line is kept
// between the new header and the new section.
TEST_F(RegistrySettingTest, AFileWithoutOurKeyGetsTheHeaderAndTheKeyAdded) {
    std::filesystem::create_directories(keyFolder);
    writeRaw(settingsFile, "\"BCS\"=dword:00000005\n");
    EXPECT_EQ(RegistryInt(kKeyPath, "BCS", 0).get(), 0); // outside any key: not ours
    EXPECT_EQ(readRaw(settingsFile), "REGEDIT4\n\n\"BCS\"=dword:00000005\n\n"
                                     "[HKEY_CURRENT_USER\\Software\\Tavrenith\\Kestrova]\n"
                                     "\"BCS\"=dword:00000000\n");
}

// The trailing backslash continues the hex value onto the next line. The blank line put in first
// ends it; without it the BCS line would count as more hex data and the second load would not give
// 3.
TEST_F(RegistrySettingTest, AValueAddedAfterAFileEndingInsideAContinuedValueIsItsOwnLine) {
    writeSettings("\"Unknown\"=hex:01,\\\n");
    RegistryInt(kKeyPath, "BCS", 3);
    EXPECT_EQ(RegistryInt(kKeyPath, "BCS", 0).get(), 3);
    EXPECT_EQ(readRaw(settingsFile),
              settingsFileStart() + "\"Unknown\"=hex:01,\\\n\n\"BCS\"=dword:00000003\n");
}

// The first load writes the default, the second finds it stored. A file swapped for a new one
// would have another inode number.
TEST_F(RegistrySettingTest, LoadingWhatIsAlreadyStoredLeavesTheFileAlone) {
    RegistryInt(kKeyPath, "BCS", 0);
    struct stat before {};
    ASSERT_EQ(stat(settingsFile.c_str(), &before), 0);
    RegistryInt(kKeyPath, "BCS", 0);
    struct stat after {};
    ASSERT_EQ(stat(settingsFile.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino); // not replaced
}

// The write has to end up in the target: renaming a new file over settingsFile would replace the
// link by a regular file and leave the target with the old 2.
TEST_F(RegistrySettingTest, ASettingsFileKeptAsALinkStaysALink) {
    std::filesystem::create_directories(keyFolder);
    const std::string target = configHome + "/dotfiles.reg";
    writeRaw(target, settingsFileStart() + "\"BCS\"=dword:00000002\n");
    std::filesystem::create_symlink(target, settingsFile);
    RegistryInt close(kKeyPath, "BCS", 0);
    close.set(3);
    EXPECT_TRUE(std::filesystem::is_symlink(settingsFile));
    EXPECT_EQ(readRaw(target), settingsFileStart() + "\"BCS\"=dword:00000003\n");
}

// A link into a folder that has no settings file yet (a fresh dotfiles folder), and a relative
// one: the first write makes the file where the link points, and the link stays.
TEST_F(RegistrySettingTest, ALinkToASettingsFileNotMadeYetGetsItsFileAndStaysALink) {
    std::filesystem::create_directories(keyFolder);
    std::filesystem::create_directories(configHome + "/dotfiles");
    for (const std::string& linkTo :
         {configHome + "/dotfiles/Kestrova.reg", std::string("../dotfiles/Kestrova.reg")}) {
        SCOPED_TRACE(linkTo);
        // Both removals let each round start with a link that points to nothing; remove acts on
        // the link itself and accepts a missing file. The relative target is resolved from
        // keyFolder, which holds the link.
        std::filesystem::remove(configHome + "/dotfiles/Kestrova.reg");
        std::filesystem::remove(settingsFile);
        std::filesystem::create_symlink(linkTo, settingsFile);
        RegistryInt close(kKeyPath, "BCS", 0);
        close.set(4);
        EXPECT_TRUE(std::filesystem::is_symlink(settingsFile));
        EXPECT_EQ(std::filesystem::read_symlink(settingsFile), linkTo);
        EXPECT_NE(readRaw(configHome + "/dotfiles/Kestrova.reg").find("\"BCS\"=dword:00000004"),
                  std::string::npos);
    }
}

// On a key that is not open, reads and writes fail and close may be called repeatedly. A failed
// read leaves the caller's variable alone, which the 77 and the text "unchanged" make visible.
TEST_F(RegistrySettingTest, KeyOperationsFollowTheirContracts) {
    RegistryKey key;
    EXPECT_FALSE(key.open("Software\\..\\Escape")); // would leave the settings folder
    uint32_t number = 77;
    EXPECT_FALSE(key.readDword("BCS", number));
    EXPECT_EQ(number, 77u);
    EXPECT_FALSE(key.writeDword("BCS", 1));
    key.close();
    key.close();

    ASSERT_TRUE(key.open(kKeyPath));
    EXPECT_FALSE(key.readDword("Missing", number));
    EXPECT_EQ(number, 77u);
    EXPECT_TRUE(key.writeString("Text", "abc"));
    EXPECT_FALSE(key.readDword("Text", number)); // a text is no DWORD
    EXPECT_EQ(number, 77u);
    EXPECT_FALSE(key.writeString("Text", "two\nlines")); // not representable: refused
    char text[kRegistryTextCapacity] = "unchanged";
    EXPECT_FALSE(key.readString("Missing", text));
    EXPECT_STREQ(text, "unchanged");
    // Still abc: the refused write did not touch the stored text.
    EXPECT_TRUE(key.readString("Text", text));
    EXPECT_STREQ(text, "abc");
    uint32_t sum = 0;
    EXPECT_TRUE(key.addDword("Count", 40, 2, sum)); // missing: counts on from the fallback
    EXPECT_EQ(sum, 42u);
    // The stored 42 now counts and the fallback 0 is ignored, so the sum is 43.
    EXPECT_TRUE(key.addDword("Count", 0, 1, sum));
    EXPECT_EQ(sum, 43u);
    key.close();
    EXPECT_FALSE(key.isOpen());
}

TEST_F(RegistrySettingTest, LongKeyPathsAndNamesAreCutAt499Characters) {
    const std::string longName(600, 'n');
    RegistryInt number(kKeyPath, longName.c_str(), 5);
    EXPECT_EQ(std::string(number.valueName), longName.substr(0, 499));
    EXPECT_EQ(number.get(), 5);
}

TEST(FlagTest, PlainFlagsHoldTheirValue) {
    EXPECT_EQ(Flag().value, 0);
    EXPECT_EQ(Flag(1).value, 1);
}

} // namespace
