// Kestrova's entry put into and taken out of ~/.xscreensaver files of every shape a user may have,
// checked byte for byte, and read back the way the daemon reads the list.
#include "platform/x11/xscreensaver_programs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Result = ProgramsEdit::Result;

// XScreenSaver's own resource file, shortened: its list as Debian ships it.
const std::string kSystemFile = "! XScreenSaver's defaults\n"
                                "*timeout:\t\t0:10:00\n"
                                "*programs:\t\t\t\t\t\t\t\t      \\\n"
                                "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
                                "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
                                "-\t\t\t\txlyap --root\t\t\t\t    \\n\n"
                                "\n"
                                "*fade:\tTrue\n";

const std::string kSystemList = "programs:\t\t\t\t\t\t\t\t      \\\n"
                                "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
                                "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
                                "-\t\t\t\txlyap --root\t\t\t\t    \\n";

// Kestrova's line as it is added after an entry that ends in "\n", and after one that does not.
const std::string kAfterBreak = "\\\n  GL: \t\t\t\tkestrova --root\t\t\t\t    \\n";
const std::string kAfterEntry = "\\n\\\n  GL: \t\t\t\tkestrova --root";

struct FileCase {
    const char* name;
    std::optional<std::string> before; // none: no ~/.xscreensaver
    std::string afterAdd;
};

const std::vector<FileCase>& fileCases() {
    static const std::vector<FileCase> cases = {
        {"none", std::nullopt, kSystemList + kAfterBreak + "\n"},
        // As xscreensaver-settings 6.06 writes it (shortened): settings, the list with a
        // continuation after its last entry, two blank lines, more settings.
        {"default",
         "# XScreenSaver Preferences File\n"
         "# Written by xscreensaver-settings 6.06 for nobody on Wed Dec 16 16:50:49 2026.\n"
         "# https://www.jwz.org/xscreensaver/\n"
         "\n"
         "timeout:\t0:31:00\n"
         "mode:\t\tone\n"
         "selected:\t1\n"
         "\n"
         "programs:\t\t\t\t\t\t\t\t      \\\n"
         "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
         "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
         "\n"
         "\n"
         "pointerHysteresis:  10\n",
         "# XScreenSaver Preferences File\n"
         "# Written by xscreensaver-settings 6.06 for nobody on Wed Dec 16 16:50:49 2026.\n"
         "# https://www.jwz.org/xscreensaver/\n"
         "\n"
         "timeout:\t0:31:00\n"
         "mode:\t\tone\n"
         "selected:\t1\n"
         "\n"
         "programs:\t\t\t\t\t\t\t\t      \\\n"
         "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
         "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n" +
             kAfterBreak +
             "\\\n"
             "\n"
             "\n"
             "pointerHysteresis:  10\n"},
        // The list's last entry ending its line, and a line end after it.
        {"last entry without continuation",
         "mode:\t\trandom\n"
         "programs:\t\t\t\t\t\t\t\t      \\\n"
         "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
         "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\n"
         "\n"
         "pointerHysteresis:\t10\n",
         "mode:\t\trandom\n"
         "programs:\t\t\t\t\t\t\t\t      \\\n"
         "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
         "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n" +
             kAfterBreak +
             "\n"
             "\n"
             "pointerHysteresis:\t10\n"},
        // Settings only: the daemon shows the system's list, which the file then starts from.
        {"without a list", "timeout:\t0:05:00\nlock:\tFalse\n",
         "timeout:\t0:05:00\nlock:\tFalse\n\n" + kSystemList + kAfterBreak + "\n"},
        // The same without a line end at its end: the list still starts on a line of its own.
        {"without a list or a last line end", "lock:\tFalse",
         "lock:\tFalse\n" + kSystemList + kAfterBreak + "\n"},
        // The list last, its last entry without "\n" and no line end at the end of the file.
        {"list last",
         "mode: one\nselected: 1\nprograms: \\\n  maze --root \\n\\\n  GL: superquadrics --root",
         "mode: one\nselected: 1\nprograms: \\\n  maze --root \\n\\\n  GL: superquadrics --root" +
             kAfterEntry},
        // The key in capitals, the first entry on the key's line, spaces around every backslash,
        // and the list ended by a continuation into a blank line.
        {"odd spacing",
         "  PROGRAMS:maze --root   \\n   \\\n"
         "\t GL:superquadrics  --root\t\\n \\\n"
         "\n"
         "timeout: 0:05:00\n",
         "  PROGRAMS:maze --root   \\n   \\\n"
         "\t GL:superquadrics  --root\t\\n " +
             kAfterBreak +
             "\\\n"
             "\n"
             "timeout: 0:05:00\n"},
        {"empty list", "programs:\nmode: one\n", "programs:" + kAfterBreak + "\nmode: one\n"},
        // A tab written as an escape after the last entry stays behind it.
        {"escaped tab at the end", "programs: \\\n  maze --root\\t",
         "programs: \\\n  maze --root\\t" + kAfterEntry},
    };
    return cases;
}

std::vector<std::string> commands(const std::string& file) {
    std::vector<std::string> result;
    const std::optional<ResourceLine> list = findResource(readResourceLines(file), "programs");
    if (list) {
        for (const ProgramEntry& entry : programEntries(*list)) {
            result.push_back((entry.enabled ? "" : "-") + entry.visual + "|" + entry.command);
        }
    }
    return result;
}

TEST(XScreenSaverList, AddPutsKestrovaLastAndKeepsEveryOtherByte) {
    for (const FileCase& c : fileCases()) {
        SCOPED_TRACE(c.name);
        const ProgramsEdit added = addKestrova(c.before, kSystemFile);
        ASSERT_EQ(added.result, Result::Changed) << added.note;
        ASSERT_TRUE(added.file);
        EXPECT_EQ(*added.file, c.afterAdd);

        // The daemon's reading: the list it had (the system's when the file had none), and
        // Kestrova at its end.
        std::vector<std::string> expected = commands(c.before.value_or(""));
        if (!findResource(readResourceLines(c.before.value_or("")), "programs")) {
            expected = {"|maze --root", "GL|superquadrics --root", "-|xlyap --root"};
        }
        expected.push_back("GL|kestrova --root");
        EXPECT_EQ(commands(*added.file), expected);
    }
}

TEST(XScreenSaverList, AddTwiceChangesNothingAndRemoveAfterAddGivesBackTheOriginalBytes) {
    for (const FileCase& c : fileCases()) {
        SCOPED_TRACE(c.name);
        const ProgramsEdit added = addKestrova(c.before, kSystemFile);
        ASSERT_TRUE(added.file);
        const ProgramsEdit again = addKestrova(added.file, kSystemFile);
        EXPECT_EQ(again.result, Result::Unchanged);
        EXPECT_FALSE(again.file);

        const ProgramsEdit removed = removeKestrova(*added.file, kSystemFile);
        ASSERT_EQ(removed.result, Result::Changed) << removed.note;
        EXPECT_EQ(removed.file, c.before); // none: the file is no longer needed
        if (c.before) {
            EXPECT_EQ(removeKestrova(*c.before, kSystemFile).result, Result::Unchanged);
        }
    }
}

TEST(XScreenSaverList, RemoveTakesOutEntriesWrittenByHandAnywhereInTheList) {
    const std::string head = "mode: one\nprograms: \\\n";
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"first", head + "  GL:  kestrova --root  \\n\\\n  maze --root \\n\n",
         head + "  maze --root \\n\n"},
        {"middle, by its path",
         head + "  maze --root \\n\\\n  GL: /usr/local/libexec/xscreensaver/kestrova --root \\n\\\n"
                "  qix --root \\n\n",
         head + "  maze --root \\n\\\n  qix --root \\n\n"},
        {"switched off, last",
         head + "  maze --root \\n\\\n- GL: \"Kestrova\" kestrova --root --no-fast-codec \\n\n",
         head + "  maze --root \\n\n"},
        {"twice", head + "  kestrova --root \\n\\\n  maze --root \\n\\\n  GL: kestrova --root\n",
         head + "  maze --root \n"},
        {"the only one", head + "  GL: kestrova --root \\n\n", "mode: one\nprograms: \n"},
        // As xscreensaver-settings writes it back after an add: the last entry continued into a
        // blank line.
        {"last, as xscreensaver-settings writes it",
         head + "  maze --root \\n\\\n" + "  GL: \t\t\t\tkestrova --root\t\t\t\t    \\n\\\n" +
             "\n\nlock: False\n",
         head + "  maze --root \\n\\\n\n\nlock: False\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramsEdit removed = removeKestrova(c.before, kSystemFile);
        ASSERT_EQ(removed.result, Result::Changed) << removed.note;
        EXPECT_EQ(removed.file, c.after);
    }
}

TEST(XScreenSaverList, AnExistingEntryIsKeptAsItIsAndASwitchedOffOneIsNamed) {
    const std::string on = "programs: \\\n  maze --root \\n\\\n  GL: kestrova --root \\n\n";
    const ProgramsEdit kept = addKestrova(on, kSystemFile);
    EXPECT_EQ(kept.result, Result::Unchanged);
    EXPECT_EQ(kept.note, "");

    const std::string off = "programs: \\\n  maze --root \\n\\\n- GL: kestrova --root \\n\n";
    const ProgramsEdit named = addKestrova(off, kSystemFile);
    EXPECT_EQ(named.result, Result::Unchanged);
    EXPECT_NE(named.note.find("switched off"), std::string::npos) << named.note;
}

TEST(XScreenSaverList, FilesItCannotEditSafelyAreRefusedWithTheLineToLookAt) {
    struct Case {
        const char* name;
        std::optional<std::string> file;
        std::optional<std::string> system;
        bool add;
        const char* noteHas;
    };
    const std::vector<Case> cases = {
        {"not a settings file", "<html>\n<body>settings</body>\n</html>\n", kSystemFile, true,
         "line 1 "},
        {"a stray line below the list", "programs: maze --root\n\noops\n", kSystemFile, false,
         "line 3 "},
        {"Kestrova on the key's line", "programs: GL: kestrova --root \\n\\\n  maze --root\n",
         kSystemFile, false, "line 1 "},
        {"Kestrova sharing a line", "programs: \\\n  maze --root \\n GL: kestrova --root\n",
         kSystemFile, false, "line 2 "},
        // Two backslashes end the line and join the next one to it, as the daemon reads them: the
        // entry could go in, but not come out again as it went in.
        {"a list ended by two backslashes", "programs: maze --root\\\\\n\nmode: one\n", kSystemFile,
         true, "cannot change safely"},
        {"no list and no system list", std::nullopt, std::nullopt, true, "XScreenSaver"},
        {"no list and a system file without one", "lock: False\n", "*timeout: 0:10:00\n", true,
         "XScreenSaver"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramsEdit edit =
            c.add ? addKestrova(c.file, c.system) : removeKestrova(*c.file, c.system);
        EXPECT_EQ(edit.result, Result::Refused);
        EXPECT_FALSE(edit.file);
        EXPECT_NE(edit.note.find(c.noteHas), std::string::npos) << edit.note;
    }
}

TEST(XScreenSaverList, EntriesAreReadAsTheDaemonReadsThem) {
    struct Case {
        std::string entry;
        bool enabled;
        std::string visual;
        std::string command;
        bool kestrova;
    };
    const std::vector<Case> cases = {
        {"  GL: \t\t\t\tkestrova --root\t\t\t\t    ", true, "GL", "kestrova --root", true},
        {"-  GL:  \"Kestrova\"  kestrova --root", false, "GL", "kestrova --root", true},
        {"default-n: /opt/bin/kestrova", true, "default-n", "/opt/bin/kestrova", true},
        {"kestrova-settings --root", true, "", "kestrova-settings --root", false},
        {"xkestrova --root", true, "", "xkestrova --root", false},
        {"\"Kestrova\" maze --root", true, "", "maze --root", false},
        {"env A=b:c kestrova --root", true, "", "env A=b:c kestrova --root", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const std::vector<ResourceLine> lines =
            readResourceLines("programs: \\\n" + c.entry + " \\n\n");
        const std::optional<ResourceLine> list = findResource(lines, "programs");
        ASSERT_TRUE(list);
        const std::vector<ProgramEntry> entries = programEntries(*list);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].enabled, c.enabled);
        EXPECT_EQ(entries[0].visual, c.visual);
        EXPECT_EQ(entries[0].command, c.command);
        EXPECT_EQ(isKestrova(entries[0]), c.kestrova);
    }
}

TEST(XScreenSaverList, TheLastOfTwoListsIsTheOneEdited) {
    const std::string file = "programs: maze --root\nprograms: \\\n  qix --root \\n\n";
    const ProgramsEdit added = addKestrova(file, kSystemFile);
    ASSERT_TRUE(added.file);
    EXPECT_EQ(*added.file,
              "programs: maze --root\nprograms: \\\n  qix --root \\n" + kAfterBreak + "\n");
}

} // namespace
