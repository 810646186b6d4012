// The settings' effects on the real frame pipeline, each start in a process of its own (the
// pipeline starts once per process) with the settings it finds in the store.
#include "tests/settings/store_folder.h"

#include <vector>

namespace {

// Path of the probe program, set by the build; it becomes argv[0] of each run.
const std::string kProbe = SETTINGS_PIPELINE_PROBE;

// frameSeconds and maxTextureSize are texts because they go to the probe's command line unchanged.
// closeTimes are compared as text too, so they carry three decimals as the probe prints them.
struct PipelineCase {
    const char* title;
    std::string stored;
    int frames;
    const char* frameSeconds;
    const char* maxTextureSize; // nullptr: the context's own limit
    int cloudImageSize;
    int vsyncOffCalls;
    std::vector<std::string> closeTimes; // running time of each close request
};

// Where a close is expected, the frames run on past it, so a second request would show up as an
// extra line. With steps of 0.7 s, 42 steps make 29.4 s and 43 make 30.1 s, which is why the close
// for BCS 30 is expected at 30.100.
const PipelineCase pipelineCases[] = {
    {"defaults", "", 40, "0.25", nullptr, 1024, 0, {}},
    {"fast codec halves the cloud image",
     "\"UseFastCodec\"=dword:00000001\n",
     1,
     "0.25",
     nullptr,
     512,
     0,
     {}},
    {"fast codec stored as 2 is not 1",
     "\"UseFastCodec\"=dword:00000002\n",
     1,
     "0.25",
     nullptr,
     1024,
     0,
     {}},
    {"fast codec under a GL limit of 256",
     "\"UseFastCodec\"=dword:00000001\n",
     1,
     "0.25",
     "256",
     256,
     0,
     {}},
    {"resolution cap of 300",
     "\"MaxDataResolutionPixels\"=dword:0000012c\n",
     1,
     "0.25",
     nullptr,
     256,
     0,
     {}},
    {"vsync 0 switches vertical sync off",
     "\"VsyncEnabled\"=dword:00000000\n",
     1,
     "0.25",
     nullptr,
     1024,
     1,
     {}},
    {"vsync 5 leaves it alone",
     "\"VsyncEnabled\"=dword:00000005\n",
     1,
     "0.25",
     nullptr,
     1024,
     0,
     {}},
    {"BCS 2 closes once", "\"BCS\"=dword:00000002\n", 20, "0.25", nullptr, 1024, 0, {"2.000"}},
    {"BCS 30 closes in the first frame at or past 30 s",
     "\"BCS\"=dword:0000001e\n",
     50,
     "0.7",
     nullptr,
     1024,
     0,
     {"30.100"}},
    {"BCS 0 never closes", "\"BCS\"=dword:00000000\n", 40, "0.25", nullptr, 1024, 0, {}},
    {"BCS -5 never closes", "\"BCS\"=dword:fffffffb\n", 40, "0.25", nullptr, 1024, 0, {}},
};

using SettingsPipelineTest = StoreFolder;

// The child inherits XDG_CONFIG_HOME from the fixture and so reads the file written here.
TEST_F(SettingsPipelineTest, SettingsActOnTheFramePipeline) {
    for (const PipelineCase& c : pipelineCases) {
        SCOPED_TRACE(c.title);
        writeSettings(c.stored);
        std::vector<std::string> arguments = {kProbe, std::to_string(c.frames), c.frameSeconds};
        // Without this argument the probe passes 0 as the limit.
        if (c.maxTextureSize != nullptr) {
            arguments.emplace_back(c.maxTextureSize);
        }
        const HelperRun run = runProgram(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        // The whole output is compared, so a missing, additional or differently timed close fails
        // the case.
        std::string expected = "cloudImageSize " + std::to_string(c.cloudImageSize) +
                               "\nvsyncOff " + std::to_string(c.vsyncOffCalls) + "\n";
        for (const std::string& time : c.closeTimes) {
            expected += "close " + time + "\n";
        }
        EXPECT_EQ(run.output, expected);
    }
}

} // namespace
