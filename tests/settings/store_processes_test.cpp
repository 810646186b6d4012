// The store used by whole processes: the settings built before main, counters counted by several
// processes at once, and a writer killed in the middle of its writes.
#include "tests/settings/store_folder.h"

#include <signal.h>
#include <sstream>

namespace {

// Each test starts the helper program one or more times and judges it from outside, by its exit
// code, its printed lines and the bytes of the settings file. What one run leaves in that file is
// the starting state of the next, so the order of the runs within a test matters. The tests with
// overlapping processes use startProgram and waitProgram; the others let runProgram finish each
// run before the next begins.
const std::string kHelper = SETTINGS_STORE_HELPER;

using StoreProcessesTest = StoreFolder;

TEST_F(StoreProcessesTest, FirstStartCreatesEveryValueWithItsDefaultInTableOrder) {
    const HelperRun run = runProgram({kHelper, "show"});
    ASSERT_EQ(run.exitCode, 0);
    // Comparing whole files also pins the header and the order of the lines, which a search for
    // single values would miss.
    EXPECT_EQ(readRaw(settingsFile), settingsFileStart() + defaultSettingsLines());
    EXPECT_EQ(run.output, "VideoHz 0\nVsyncEnabled 1\nPermitMonitorPowerSaving 0\n"
                          "UseFastCodec 0\nShowTextOverlays 1\nSidebandData 0\nUCA 0\nUCS 0\n"
                          "UCC 0\nBCS 0\nLowBandwidth 0\nMaxDataResolutionPixels 0\n"
                          "IPResFailures 0\nAppDir \nInstallerFilename \n");
}

TEST_F(StoreProcessesTest, AHandEditTakesEffectAtTheNextStart) {
    // This first run creates the file, so that there is text to edit below.
    ASSERT_EQ(runProgram({kHelper, "show"}).exitCode, 0);
    std::string text = readRaw(settingsFile);
    // The counts are the lengths of the old text: 9 for the quoted name, 1 for the equals sign, 6
    // for "dword:" and 8 digits make 24. If the text is not found, replace throws and the test
    // fails.
    text.replace(text.find("\"VideoHz\"=dword:00000000"), 24, "\"VideoHz\"=dword:00000001");
    // The digits are hexadecimal: 3c is 3 * 16 + 12, shown as 60 below.
    text.replace(text.find("\"BCS\"=dword:00000000"), 20, "\"BCS\"=dword:0000003c");
    // After C++ unescaping the file holds two backslashes, which the store reads as one.
    text.replace(text.find("\"AppDir\"=\"\""), 11, "\"AppDir\"=\"C:\\\\Kestrova\"");
    writeRaw(settingsFile, text);
    const std::string shown = runProgram({kHelper, "show"}).output;
    EXPECT_NE(shown.find("VideoHz 1\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("BCS 60\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("AppDir C:\\Kestrova\n"), std::string::npos) << shown;
    EXPECT_EQ(readRaw(settingsFile), text); // already as it would be written
}

TEST_F(StoreProcessesTest, CountersGrowByOnePerStart) {
    for (int start = 1; start <= 3; ++start) {
        // The printed number is the new count. Since every start is a new process, reaching 2 and
        // 3 shows that the count came back from the file.
        EXPECT_EQ(runProgram({kHelper, "increment", "UCS", "1"}).output,
                  std::to_string(start) + "\n");
    }
}

TEST_F(StoreProcessesTest, ProcessesCountingAtTheSameTimeLoseNoCount) {
    // All three are started before any is waited for, so that their writes overlap. The third
    // counts another value of the same file: writing back an old copy of the whole file would lose
    // counts even between different names.
    const RunningHelper first = startProgram({kHelper, "increment", "UCA", "500"});
    const RunningHelper second = startProgram({kHelper, "increment", "UCA", "500"});
    const RunningHelper other = startProgram({kHelper, "increment", "UCC", "500"});
    EXPECT_EQ(waitProgram(first), 0);
    EXPECT_EQ(waitProgram(second), 0);
    EXPECT_EQ(waitProgram(other), 0);
    const std::string shown = runProgram({kHelper, "show"}).output;
    EXPECT_NE(shown.find("UCA 1000\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("UCC 500\n"), std::string::npos) << shown;
}

// Each number the writer printed was written completely (BCS, then LowBandwidth); a killed writer
// may have completed one more write than it printed, but never leaves a part of one.
TEST_F(StoreProcessesTest, WriterKilledInTheMiddleOfItsWritesLeavesTheLastCompleteState) {
    for (int killAfter : {1, 23, 57, 131}) {
        SCOPED_TRACE(killAfter);
        const RunningHelper writer = startProgram({kHelper, "write-forever"});
        std::string line;
        int printed = 0;
        // Stops at the chosen number, or at the end of the output should the writer end by itself.
        while (printed < killAfter && readLine(writer.output, line)) {
            printed = std::stoi(line);
        }
        kill(writer.pid, SIGKILL);
        // Lines printed before the kill may still be in the pipe. Only after reading to its end is
        // `printed` the last number the writer reported.
        while (readLine(writer.output, line)) {
            printed = std::stoi(line);
        }
        EXPECT_EQ(waitProgram(writer), -SIGKILL);

        const HelperRun shown = runProgram({kHelper, "show"});
        ASSERT_EQ(shown.exitCode, 0);
        // With -1 a value missing from the output fails the checks below, as `printed` is never
        // negative.
        int bcs = -1;
        int lowBandwidth = -1;
        std::istringstream lines(shown.output);
        std::string name;
        std::string value;
        int valuesShown = 0;
        while (lines >> name) {
            // Takes the rest of the line, which may be just a space for an empty text value;
            // reading with >> would swallow the next name instead. stoi skips the leading space.
            std::getline(lines, value);
            ++valuesShown;
            if (name == "BCS") {
                bcs = std::stoi(value);
            } else if (name == "LowBandwidth") {
                lowBandwidth = std::stoi(value);
            }
        }
        EXPECT_EQ(valuesShown, 15);
        // If 57 was the last number printed, BCS may be 57 or 58. LowBandwidth is written second,
        // so it equals BCS or is one behind.
        EXPECT_TRUE(bcs == printed || bcs == printed + 1) << bcs << " after " << printed;
        EXPECT_TRUE(lowBandwidth == bcs || lowBandwidth == bcs - 1) << lowBandwidth;
        // Numbers take eight digits whatever their value and the texts stay empty, so a complete
        // file has the size of the default one.
        EXPECT_EQ(readRaw(settingsFile).size(),
                  (settingsFileStart() + defaultSettingsLines()).size());
    }
}

} // namespace
