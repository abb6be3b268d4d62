#include "core/app/Version.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using fenrow::app::CompareVersion;

struct VersionCase
{
    const char* a;
    const char* b;
    int n;
    int expected;
};

void PrintTo(const VersionCase& c, std::ostream* out)
{
    *out << '"' << c.a << "\" vs \"" << c.b << "\" on " << c.n << " fields";
}

class CompareVersionTest : public testing::TestWithParam<VersionCase>
{
};

TEST_P(CompareVersionTest, GivesTheDocumentedResult)
{
    const VersionCase& c = GetParam();
    EXPECT_EQ(CompareVersion(c.a, c.b, c.n), c.expected) << "a=\"" << c.a << "\" b=\"" << c.b << "\" n=" << c.n;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table,
    CompareVersionTest,
    testing::Values(
        // Start-up compares the stored version with 2.0.0.17 on two fields.
        VersionCase{"2.0.0.17", "2.0.0.17", 2, 0},
        VersionCase{"2.0.5.99", "2.0.0.17", 2, 0},
        VersionCase{"2.1.0.0", "2.0.0.17", 2, 1},
        VersionCase{"1.9.9.9", "2.0.0.17", 2, -1},
        VersionCase{"3.0", "2.0.0.17", 2, 1},
        VersionCase{"2.0", "2.1.0.0", 2, -1},
        VersionCase{"2", "2.0.0.17", 2, 2},
        VersionCase{"2.0.0.17", "2", 2, 2},
        VersionCase{" 2 . 0 ", "2.0.0.17", 2, 0},
        VersionCase{"\t2\t.\t0\t", "2.0.0.17", 2, 0},
        VersionCase{"2.0x.0.0", "2.0.0.17", 2, 2},
        VersionCase{"2.0.0.17", "2.0x.0.0", 2, 2},
        VersionCase{"-2.0", "2.0.0.17", 2, 2},
        VersionCase{"+2.0", "2.0.0.17", 2, 2},
        VersionCase{"2 0.0", "2.0.0.17", 2, 2},
        // Nothing stored: one empty field, fewer than two.
        VersionCase{"", "2.0.0.17", 2, 2},
        VersionCase{"", "", 1, 0},
        VersionCase{"", "", 2, 2},
        // Empty fields count as fields and read as 0.
        VersionCase{"2..0", "2.0.0", 3, 0},
        VersionCase{".", "0.0", 2, 0},
        VersionCase{"2.", "2.0.0.17", 2, 0},
        VersionCase{"2. ", "2.1", 2, -1},
        // Only the first n fields matter, even when a later one is garbage.
        VersionCase{"2.0.junk", "2.0.0.17", 2, 0},
        VersionCase{"2.0.0.18", "2.0.0.17", 4, 1},
        VersionCase{"2.0.0.16", "2.0.0.17", 4, -1},
        VersionCase{"10.0", "9.0", 2, 1},
        VersionCase{"007.1", "7.1", 2, 0},
        VersionCase{"anything", "else", 0, 0},
        // A number too large for any integer is not a number.
        VersionCase{"99999999999999999999999.0", "2.0", 2, 2}));

TEST(FileVersionTest, ComesFromTheBuild)
{
    EXPECT_EQ(fenrow::app::GetFileVersionString(), "2.0.0.17");
    EXPECT_EQ(std::string(fenrow::app::kFileVersion), "2.0.0.17");
}
// clang-format on

}  // namespace
