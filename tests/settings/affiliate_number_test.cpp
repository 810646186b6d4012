#include "common/affiliate_number.h"

#include <gtest/gtest.h>

namespace {

struct AffiliateCase {
    const char* name;
    int expected; // kNone: none found
};

constexpr int kNone = -99;

const AffiliateCase affiliateCases[] = {
    {"setup_2471.exe", 2471},
    {"2471.exe", 2471}, // the walk stops at the start of the name
    {"setup.exe", kNone},
    {"set2471up.exe", kNone},
    {"setup0.exe", 0},
    {"setup_0042.exe", 42},
    {"7.exe", 7},
    {"x.exe", kNone},
    {"1234", kNone}, // four characters or fewer: none
    {".exe", kNone},
    {"", kNone},
    {"setup12.ex", 1}, // the last four are not examined, whatever they are
    {"setup12345", 1}, // ...even digits
    {"setup_2147483647.exe", 2147483647},
    {"setup_2147483648.exe", kNone}, // too large for an int
    {"setup_99999999999999999999.exe", kNone},
};

TEST(AffiliateNumberTest, DigitsBeforeTheExtensionGiveTheNumber) {
    for (const AffiliateCase& c : affiliateCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(affiliateNumber(c.name, kNone), c.expected);
    }
}

TEST(AffiliateNumberTest, ValueForNoneIsTheCallersChoice) {
    EXPECT_EQ(affiliateNumber("setup.exe", -1), -1);
    EXPECT_EQ(affiliateNumber("setup.exe", 0), 0);
    EXPECT_EQ(affiliateNumber(nullptr, -1), -1);
}

} // namespace
