// Whole commands without a camera: usage errors and refused camera files.

#include "tests/cli/CliFixture.h"

#include <gtest/gtest.h>

namespace clitest {
namespace {

// Each parameter is one full argument list given to the program.
class UsageErrorTest : public CliFixture, public ::testing::WithParamInterface<std::vector<std::string>>
{
};

// No output, an error prefixed with the program name, the usage text and no log file together show
// that nothing ran. Among the lists, --lang 1049 and a word are refused, while RefusedFileTest
// runs with 1033.
TEST_P(UsageErrorTest, ExitsTwoWithUsageAndRunsNothing)
{
    const CliResult result = Run(GetParam());
    EXPECT_EQ(result.status, CliExit::kUsage);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("fenrowtool-cli: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find("Usage: fenrowtool-cli info|mount|unmount --cameras FILE"), std::string::npos);
    EXPECT_FALSE(fenrow::test::Sandbox::Exists(LogPath()));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Calls,
    UsageErrorTest,
    ::testing::Values(std::vector<std::string>{},
                      std::vector<std::string>{"--cameras", "cameras.csv"},
                      std::vector<std::string>{"info"},
                      std::vector<std::string>{"info", "--cameras", "cameras.csv", "--colour"},
                      std::vector<std::string>{"erase", "--cameras", "cameras.csv"},
                      std::vector<std::string>{"info", "--cameras", "cameras.csv", "--lang", "1049"},
                      std::vector<std::string>{"info", "--cameras", "cameras.csv", "--lang", "english"}));

TEST_F(CliFixture, HelpAndVersionGoToStandardOutput)
{
    const CliResult help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: fenrowtool-cli", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");

    const CliResult version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    // The expected text comes from the build's FENROW_VERSION_TEXT macro.
    EXPECT_EQ(version.out, std::string("fenrowtool-cli ") + FENROW_VERSION_TEXT + "\n");
}
// clang-format on

struct RefusedFile
{
    const char* name;
    const char* content;  // null: the file does not exist
    std::string expectedErr;
};

class RefusedFileTest : public CliFixture, public ::testing::WithParamInterface<RefusedFile>
{
};

TEST_P(RefusedFileTest, PrintsTheDesktopMessageAndWritesNoLog)
{
    const RefusedFile& file = GetParam();
    const std::string path = m_sandbox.File("cameras.csv");
    if (file.content)
        fenrow::test::Sandbox::WriteFile(path, file.content);

    // --lang 1033 selects the English texts the cases expect.
    const CliResult result = Run({"info", "--cameras", path, "--log", LogPath(), "--lang", "1033"});
    EXPECT_EQ(result.status, CliExit::kUsage);
    EXPECT_EQ(result.err, file.expectedErr);
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(fenrow::test::Sandbox::Exists(LogPath()));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files,
    RefusedFileTest,
    ::testing::Values(
        RefusedFile{"NotFound", nullptr, "The camera specification file cannot be found. (412)\n"},
        RefusedFile{"NoMarker",
                    "fenrowtool\n127.0.0.1,root,pw\n",
                    "Failed to read the camera specification file. Please check the contents of the file. (408) [line "
                    "1]\n"},
        RefusedFile{"ByteOrderMark",
                    "\xEF\xBB\xBF" "Fenrowtool\n127.0.0.1,root,pw\n",
                    "Failed to read the camera specification file. Please check the contents of the file. (408) [line "
                    "1] The file starts with a byte-order mark (BOM); save it without one.\n"},
        RefusedFile{"EmptyLine",
                    "Fenrowtool\n127.0.0.1,root,pw\n\n127.0.0.2,root,pw\n",
                    "Failed to read the camera specification file. Please check the contents of the file. (408) [line "
                    "3] The line is empty.\n"},
        RefusedFile{"OnlyMarker",
                    "# cameras\nFenrowtool\n",
                    "Failed to read the camera specification file. Please check the contents of the file. (408)\n"},
        RefusedFile{"BadPort",
                    "Fenrowtool\n127.0.0.1,root,pw,1000\n",
                    "Please specify the HTTP port number. (80, 1024-65535) (104) [line 2]\n"},
        RefusedFile{"EmptyPasswordOnLineFour",
                    "# list\nFenrowtool\ncam1,root,pw\ncam2,root,\"\"\n",
                    "Please specify the administrator password correctly. (106) [line 4]\n"}),
    [](const ::testing::TestParamInfo<RefusedFile>& info) { return std::string(info.param.name); });

// clang-format on

}  // namespace
}  // namespace clitest
