/*
 * Checks the mock connection log: the set-up draws its numbers from the seeded generator and
 * writes them into the step texts, and each later call plays one frame, which may add a dot to the
 * current line or complete it. The tests steer it through globals: the seed, the settings, the
 * frame length and the current step. Seed and settings must be in place before the set-up, and the
 * frame length before a step is played. Known seeds give exact results, while the odds are
 * measured over many frames.
 */
#include "saver/camera/random.h"
#include "saver/host/frame_clock.h"
#include "saver/overlay/connection_sequence.h"
#include "saver/settings/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// The generator written out again, to count the draws of the set-up.
uint32_t stateAfter(uint32_t s, int draws) {
    // Unsigned arithmetic wraps at 2^32, as the generator needs. One draw from seed 1 gives 214013
    // + 2531011 = 2745024.
    for (int i = 0; i < draws; ++i) {
        s = s * 214013u + 2531011u;
    }
    return s;
}

class ConnectionSequence : public ::testing::Test {
  protected:
    // The settings are globals shared with the other tests, so both are put back to 0 before and
    // after each one.
    void SetUp() override {
        IPResFailures.value = 0;
        UseFastCodec.value = 0;
    }
    void TearDown() override {
        IPResFailures.value = 0;
        UseFastCodec.value = 0;
    }
    // Copies the text into a string, so that comparisons look at the characters and not at the
    // pointer.
    static std::string step(int i) { return connectionSteps[i].text; }
};

// Channel, feed (drawn again while 51..59), three sizes, then three signs: the texts pin the order.
struct SetUpCase {
    uint32_t seed;
    // One for the channel, one for the feed, three sizes and three signs make 8; every feed drawn
    // again adds one.
    int draws;
    int channel;
    int feed;
    const char* coordinates;
};

TEST_F(ConnectionSequence, SetUpDrawsChannelFeedSizesThenSignsInThatOrder) {
    const SetUpCase cases[] = {
        {1, 8, 41, 67,
         "Commencing video feed at coordinates (-201371196.63, -810653096.10, -589159215.06)..."},
        // The first feed draw gives 54, so the feed is drawn once more.
        {16, 9, 40, 153,
         "Commencing video feed at coordinates (-825820184.94, 313583483.38, 284608905.30)..."},
    };
    for (const SetUpCase& c : cases) {
        SCOPED_TRACE(c.seed);
        seedRand15(c.seed);
        setUpConnection();
        // Equal states mean that the set-up made exactly this many draws, without any counter in
        // the code under test.
        EXPECT_EQ(rand15State(), stateAfter(c.seed, c.draws));
        EXPECT_EQ(channelNumber, c.channel);
        EXPECT_EQ(feedNumber, c.feed);
        EXPECT_EQ(step(5), "Connecting to relayed NASA feed " + std::to_string(c.feed) +
                               " on channel " + std::to_string(c.channel) + "...");
        EXPECT_EQ(step(12), c.coordinates);
        EXPECT_EQ(currentConnectionStep, 0);
    }
}

TEST_F(ConnectionSequence, TheStepTableReadsAndTimesAsTheLogShowsIt) {
    // The two null texts hold drawn numbers and are checked in the test above.
    const struct {
        int step;
        const char* text;
        double meanSeconds;
    } table[] = {
        {0, "Contacting NASA Guest Admin server...", 1.5},
        {1, "Logging in to Satellite Services as guest...", 1.0},
        {2, "Requesting access to Deep Space Probe video feeds...", 1.0},
        {3, "Searching for feed with vacant guest channels...", 5.0},
        {4, "Negotiating firewalls to feed relay server...", 1.0},
        {5, nullptr, 1.0},
        {6, "Initializing video decompression codec...", 1.0},
        {7, "Initializing data sideband codec...", 0.2},
        {8, "Initializing encryption codec...", 0.5},
        {9, "Initializing image enhancement filters...", 0.5},
        {10, "Initializing video buffers...", 0.5},
        {11, "Receiving probe coordinates...", 0.5},
        {12, nullptr, 4.0},
    };
    seedRand15(3);
    setUpConnection();
    double total = 0;
    for (const auto& row : table) {
        if (row.text != nullptr) {
            EXPECT_EQ(step(row.step), row.text);
        }
        EXPECT_EQ(connectionSteps[row.step].meanSeconds, row.meanSeconds) << row.step;
        total += row.meanSeconds;
    }
    EXPECT_NEAR(total, 17.7, 1e-9);

    UseFastCodec.value = 1;
    // The codec setting is read when the texts are written, so a change shows only after another
    // set-up.
    setUpConnection();
    EXPECT_EQ(step(6), "Initializing fast video decompression codec...");
    UseFastCodec.value = 2; // only exactly 1 means fast
    setUpConnection();
    EXPECT_EQ(step(6), "Initializing video decompression codec...");
}

TEST_F(ConnectionSequence, OnlyIpResFailures947SkipsAndTheNumbersAreChosenAllTheSame) {
    for (const int value : {946, 947, 948}) {
        SCOPED_TRACE(value);
        IPResFailures.value = value;
        seedRand15(1);
        setUpConnection();
        EXPECT_EQ(connectionFinished(), value == 947);
        EXPECT_EQ(channelNumber, 41);
        EXPECT_EQ(feedNumber, 67);
        // The same 8 draws are made whether or not the log is skipped, so whatever draws next gets
        // the same numbers.
        EXPECT_EQ(rand15State(), stateAfter(1, 8));
    }
    // Skipped, it stays finished and draws nothing more.
    IPResFailures.value = 947;
    setUpConnection();
    frameClock.frameSeconds = 0.02;
    // Taken after the set-up, which makes draws of its own; only those of the step would show.
    const uint32_t before = rand15State();
    stepConnection();
    EXPECT_EQ(rand15State(), before);
}

TEST_F(ConnectionSequence, FeedNumbersAvoid51To59ButReach50And60) {
    bool saw50 = false;
    bool saw60 = false;
    // Many seeds are tried so that both neighbours of the barred range turn up: a range one too
    // wide would lose 50 or 60.
    for (uint32_t seed = 1; seed <= 20000; ++seed) {
        seedRand15(seed);
        setUpConnection();
        ASSERT_TRUE(feedNumber < 51 || feedNumber > 59) << seed;
        ASSERT_GE(feedNumber, 0);
        ASSERT_LT(feedNumber, 200);
        ASSERT_LT(channelNumber, 50);
        saw50 = saw50 || feedNumber == 50;
        saw60 = saw60 || feedNumber == 60;
    }
    EXPECT_TRUE(saw50);
    EXPECT_TRUE(saw60);
}

TEST_F(ConnectionSequence, DotsStopAt900BytesSoALineEndsAt903) {
    seedRand15(5);
    setUpConnection();
    char* text = connectionSteps[3].text; // mean 5 s
    // 897 is three short of the limit, so exactly three dots fit.
    std::memset(text, 'x', 897);
    text[897] = '\0';
    // By the odds given further down, 0.25 / 0.3 + 1 = 1.8 cuts to 1 in 1 for a dot, while 5 / 0.3
    // + 1 = 17.7 makes a completion about 1 in 17, so 300 frames should see several.
    frameClock.frameSeconds = 0.3; // every frame is due a dot
    int completions = 0;
    for (int frame = 0; frame < 300; ++frame) {
        // A completion moves on to the next step, so the step is set back before every frame.
        currentConnectionStep = 3;
        stepConnection();
        size_t length = std::strlen(text);
        if (currentConnectionStep == 4) { // take the completion back and go on growing
            ++completions;
            ASSERT_LE(length, 903u);
            ASSERT_STREQ(text + length - 3, " OK");
            length -= 3;
            text[length] = '\0';
        }
        ASSERT_LE(length, 900u);
    }
    EXPECT_GT(completions, 0);
    EXPECT_EQ(std::strlen(text), 900u);
    // Index 896 holds the last x, and the three dots fill 897 to 899.
    EXPECT_STREQ(text + 896, "x...");
}

TEST_F(ConnectionSequence, AFrameLongerThanAStepCompletesItAtOnceAndTheLastOneFinishes) {
    seedRand15(9);
    setUpConnection();
    frameClock.frameSeconds = 6; // longer than every mean
    for (int i = 0; i < kConnectionStepCount; ++i) {
        EXPECT_EQ(currentConnectionStep, i);
        stepConnection();
    }
    EXPECT_TRUE(connectionFinished());
    // One dot and the completion in the same frame.
    EXPECT_EQ(step(0), "Contacting NASA Guest Admin server.... OK");
    for (int i = 0; i < kConnectionStepCount; ++i) {
        const std::string line = step(i);
        // Three dots from the text, one added dot and the three characters of " OK" make the 7
        // compared.
        EXPECT_EQ(line.substr(line.size() - 7), ".... OK") << i;
    }
}

// With frames of 0.02 s a step of mean 1.0 s completes in each frame with odds 1 / 51, and a dot
// comes with odds 1 / 13 (0.25 / 0.02 + 1 = 13.5): over many frames, within four standard
// deviations.
TEST_F(ConnectionSequence, CompletionAndDotOddsAtFramesOf20Milliseconds) {
    // The fixed seed makes the counts the same on every run, so the test cannot fail by chance now
    // and then.
    seedRand15(12345);
    setUpConnection();
    frameClock.frameSeconds = 0.02;
    // 102000 / 51 is exactly 2000 expected completions, with a standard deviation of about 44, so
    // the count may be off by about 177.
    constexpr int kFrames = 102000;
    int completions = 0;
    size_t dots = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        currentConnectionStep = 1; // mean 1.0 s
        // Emptying the line makes each frame a trial of its own and keeps it far from the length
        // at which dots stop.
        connectionSteps[1].text[0] = '\0';
        stepConnection();
        const size_t length = std::strlen(connectionSteps[1].text);
        const bool completed = currentConnectionStep == 2;
        completions += completed ? 1 : 0;
        // A completion adds the three characters of " OK", which are not dots: ". OK" has length 4
        // and counts as one.
        dots += length - (completed ? 3 : 0);
    }
    auto expectNear = [](double count, double odds) {
        const double mean = kFrames * odds;
        const double sd = std::sqrt(kFrames * odds * (1 - odds));
        EXPECT_NEAR(count, mean, 4 * sd) << "odds 1/" << 1 / odds;
    };
    expectNear(completions, 1.0 / 51);
    expectNear(static_cast<double>(dots), 1.0 / 13);
}

} // namespace
