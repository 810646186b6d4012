// kestrova-render as the run command uses it: the output folder and its parents are made as
// needed, and a folder that cannot be made is named with the system's reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The status stays -1 if the pipe cannot be opened, so that case never passes for a clean exit.
struct RunResult {
    int status = -1;
    std::string output; // standard output and standard error together
};

RunResult render(const fs::path& out) {
    // The shell sees the path in single quotes, so it may hold spaces but no single quote.
    const std::string command = std::string(KESTROVA_RENDER) +
                                " --size 64x48 --frames 2 --every 1 --out '" + out.string() +
                                "' 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        result.output += buffer;
    }
    // This is a wait status, not an exit code (an exit with 1 reads as 256 on Linux), so the tests
    // compare it only with 0.
    result.status = pclose(pipe);
    return result;
}

class RenderProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name keeps the tests of one run apart; a folder left under the same name by a
        // run that was cut short is cleared first.
        top_ = fs::temp_directory_path() /
               ("kestrova-render-test-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(top_);
        fs::create_directories(top_);
    }
    void TearDown() override { fs::remove_all(top_); }
    fs::path top_;
};

} // namespace

TEST_F(RenderProgram, MakesTheOutputFolderAndItsParents) {
    const fs::path out = top_ / "out" / "deeper" / "frames";
    const RunResult run = render(out);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(out / "frame_00001.png")) << run.output;
    EXPECT_TRUE(fs::exists(out / "frame_00002.png")) << run.output;
}

TEST_F(RenderProgram, NamesThePathAndTheReasonWhenTheFolderCannotBeMade) {
    // The unnamed stream closes at the end of this statement, so the file is there before the
    // program runs. A plain file as parent gives the "Not a directory" reason.
    std::ofstream(top_ / "plain-file") << "x";
    const fs::path out = top_ / "plain-file" / "frames";
    const RunResult run = render(out);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("cannot create " + out.string() + ": Not a directory"),
              std::string::npos)
        << run.output;
}
