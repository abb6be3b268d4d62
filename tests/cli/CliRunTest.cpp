// Whole runs against the camera simulator on loopback, in-process.

#include "tests/cli/CliFixture.h"

#include "core/platform/Platform.h"
#include "tests/cli/MiniJson.h"

#include "core/res/StringIds.h"
#include "core/res/StringTable.h"
#include "tests/support/FixedClock.h"

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace clitest {
namespace {

// Builds the argument list for an info run over the given camera file and log. It always passes
// --lang 1033, the table the language test treats as English, so the English message texts
// compared below can match.
std::vector<std::string> InfoArgs(const std::string& cameras, const std::string& log)
{
    return {"info", "--cameras", cameras, "--log", log, "--lang", "1033"};
}

// Counts occurrences of what in text, overlapping ones included, because each search resumes one
// character after the last hit rather than after the whole match. For example, "aaa" searched for
// "aa" counts 2. Callers pass only non-empty patterns.
std::size_t CountOf(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

TEST_F(CliFixture, InfoRunPrintsOneTableRowPerEntryAndWritesTheLog)
{
    StartFleet(GoodFleet());
    const CliResult result = Run(InfoArgs(m_camerasPath, LogPath()));

    EXPECT_EQ(result.status, CliExit::kOk) << result.err;
    EXPECT_EQ(result.err, "");
    const auto lines = SplitLines(result.out);
    // Six lines are one header row plus five entries: run start, the three cameras of GoodFleet,
    // and run end.
    ASSERT_EQ(lines.size(), 6u) << result.out;
    EXPECT_EQ(lines[0].rfind("Code", 0), 0u) << lines[0];
    // Group 1 is the three-digit code, then a timestamp. The loopback host column is optional
    // because the start and end rows have no host. Group 3 is everything from the message on.
    const std::regex row(R"(^(\d{3}) +\d{4}/\d\d/\d\d \d\d:\d\d:\d\d +(127\.0\.0\.1 +)?(.*)$)");
    // clang-format off
    const char* expected[][2] = {
        {"001", "Processing started."},
        {"005", "Mounted."},
        {"006", "Not Mounted."},
        {"007", "Memory Card Not Inserted."},
        {"002", "Processing completed."},
    };
    // clang-format on
    for (std::size_t k = 0; k < 5; ++k) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[k + 1], match, row)) << lines[k + 1];
        EXPECT_EQ(match[1].str(), expected[k][0]);
        // rfind(x, 0) == 0 is a prefix test; on camera rows more columns follow the message, so
        // equality would fail.
        EXPECT_EQ(match[3].str().rfind(expected[k][1], 0), 0u) << lines[k + 1];
    }
    // Recording modes 10110: Stream, Upload, Event, Timer, Manual.
    const std::regex details(R"(.*  1024 / 7456 +Cannot Save +Can Save +Cannot Save +Cannot Save +Can Save$)");
    // lines[2] is the second entry, the camera reporting 005. Its row ends with capacity and the
    // five mode columns.
    EXPECT_TRUE(std::regex_match(lines[2], details)) << lines[2];
    EXPECT_NE(lines[3].find("Not Mounted."), std::string::npos);
    // Every row puts the message in the same column.
    const auto messageColumn = lines[0].find("Message");
    ASSERT_NE(messageColumn, std::string::npos);
    for (std::size_t k = 1; k < lines.size(); ++k)
        EXPECT_EQ(lines[k].find_first_not_of(' ', messageColumn), messageColumn) << lines[k];

    const std::string log = ReadLog();
    const auto logLines = SplitLines(log);
    // The log has no header, so five entries give five lines, where the table gave six.
    ASSERT_EQ(logLines.size(), 5u) << log;
    // Exactly five CRLF pairs for five lines means every line ends in CRLF and none ends in a bare
    // LF. The finds below still see the trailing \r, so SplitLines keeps it.
    EXPECT_EQ(CountOf(log, "\r\n"), 5u);
    // Three tabs before the message mark the empty leading fields of a run row, which has no host.
    // The message carries its code in parentheses.
    EXPECT_NE(logLines[0].find("\t\t\tProcessing started.(001)\r"), std::string::npos) << logLines[0];
    // A camera line's tab-separated fields in order: host, message(code), capacity, then the five
    // mode columns.
    EXPECT_NE(logLines[1].find("\t127.0.0.1\tMounted.(005)\t1024 / 7456\tCannot Save\tCan Save\tCannot Save\t"
                               "Cannot Save\tCan Save\r"),
              std::string::npos)
        << logLines[1];
    EXPECT_NE(logLines[4].find("\t\t\tProcessing completed.(002)\r"), std::string::npos) << logLines[4];
}

TEST_F(CliFixture, AnErrorEntryGivesExitStatusOne)
{
    auto fleet = GoodFleet();
    // The extra camera reads the camera file's wrong password, so authentication fails and the
    // run's status becomes kCameraError instead of kOk.
    auto wrong = Camera("wrong-password", camsim::Auth::Digest, camsim::CardState::kMounted);
    wrong.cameraFilePassword = kWrongPassword;
    fleet.push_back(wrong);
    StartFleet(fleet);

    const CliResult result = Run(InfoArgs(m_camerasPath, LogPath()));
    EXPECT_EQ(result.status, CliExit::kCameraError) << result.err;
    const auto lines = SplitLines(result.out);
    // Seven lines: header, start, four cameras in list order, end. This puts the added camera at
    // index 5.
    ASSERT_EQ(lines.size(), 7u) << result.out;
    EXPECT_EQ(lines[5].substr(0, 3), "302");
    EXPECT_NE(lines[5].find("User authentication failed."), std::string::npos);
    EXPECT_NE(ReadLog().find("User authentication failed.(302)\r\n"), std::string::npos);
}

TEST_F(CliFixture, UnreachableAndUnsupportedCamerasAreErrors)
{
    auto unsupported = Camera("unsupported", camsim::Auth::None, camsim::CardState::kMounted);
    unsupported.model = "OCL-X999";
    auto unreachable = Camera("unreachable", camsim::Auth::None, camsim::CardState::kMounted);
    unreachable.fault = camsim::Fault::Refuse;
    StartFleet({unsupported, unreachable});

    const CliResult result = Run({"--json", "mount", "--cameras", m_camerasPath, "--log", LogPath(), "--lang", "1033"});
    EXPECT_EQ(result.status, CliExit::kCameraError);
    // In JSON mode CodesOf yields one code per line. 201 comes from the unsupported model and 301
    // from the refused connection, in fleet order, between start 1 and end 2.
    EXPECT_EQ(CodesOf(result.out), (std::vector<long long>{1, 201, 301, 2}));
}

// One mount or unmount case. The states are the simulator's card states as plain ints. The
// instantiation moves mount from 1 to 2 and unmount from 2 to 1.
struct CardOperation
{
    const char* name;
    int stateBefore;
    int stateAfter;
    const char* code;
    const char* message;
};

class CardOperationTest : public CliFixture, public ::testing::WithParamInterface<CardOperation>
{
};

TEST_P(CardOperationTest, ChangesTheCardAndLogsTheSuccess)
{
    const CardOperation& op = GetParam();
    StartFleet({Camera("cam", camsim::Auth::Digest, op.stateBefore)});
    const CliResult result = Run({op.name, "--cameras", m_camerasPath, "--log", LogPath(), "--lang", "1033"});
    EXPECT_EQ(result.status, CliExit::kOk) << result.out << result.err;
    // Checks the simulator's own card state, not just the printed result, so a command that only
    // reported success would fail.
    EXPECT_EQ(m_simulator->CardStateOf("cam"), op.stateAfter);
    const auto lines = SplitLines(result.out);
    // Header, start, the single camera, end; lines[2] is the camera row checked against op's code
    // and message.
    ASSERT_EQ(lines.size(), 4u) << result.out;
    EXPECT_EQ(lines[2].substr(0, 3), op.code);
    EXPECT_NE(lines[2].find(op.message), std::string::npos) << lines[2];
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Operations,
                         CardOperationTest,
                         ::testing::Values(CardOperation{"mount", 1, 2, "009", "Mounting completed successfully."},
                                           CardOperation{"unmount", 2, 1, "008", "Unmounting completed successfully."}));
// clang-format on

TEST_F(CliFixture, JsonLinesCarryEveryFieldOfTheEntries)
{
    // Pins the clock so every entry's time field equals the time given here, whatever the real
    // time of the run.
    fenrow::test::FixedClock clock({2026, 12, 14, 6, 0, 0});
    StartFleet(GoodFleet());
    auto args = InfoArgs(m_camerasPath, LogPath());
    args.push_back("--json");
    const CliResult result = Run(args);
    EXPECT_EQ(result.status, CliExit::kOk) << result.err;

    std::vector<minijson::Value> objects;
    // Every output line must be a JSON object. With no header line, five entries give five
    // objects.
    for (const std::string& line : SplitLines(result.out)) {
        auto parsed = minijson::Parse(line);
        ASSERT_TRUE(parsed.has_value()) << line;
        ASSERT_EQ(parsed->kind, minijson::Value::Kind::Object) << line;
        objects.push_back(std::move(*parsed));
    }
    ASSERT_EQ(objects.size(), 5u) << result.out;

    const long long codes[] = {1, 5, 6, 7, 2};
    // Run start and end entries carry an empty host; camera entries carry the loopback address.
    const char* hosts[] = {"", "127.0.0.1", "127.0.0.1", "127.0.0.1", ""};
    for (std::size_t k = 0; k < objects.size(); ++k) {
        const auto& members = objects[k].members;
        EXPECT_EQ(members.at("code").number, codes[k]);
        EXPECT_EQ(members.at("kind").text, "information");
        EXPECT_EQ(members.at("time").text, "2026/12/14 06:00:00");
        EXPECT_EQ(members.at("host").text, hosts[k]);
    }
    const auto& mounted = objects[1].members;
    EXPECT_EQ(mounted.at("message").text, "Mounted.");
    EXPECT_EQ(mounted.at("capacity").text, "1024 / 7456");
    std::vector<std::string> modes;
    for (const auto& mode : mounted.at("modes").items)
        modes.push_back(mode.text);
    EXPECT_EQ(modes, (std::vector<std::string>{"Cannot Save", "Can Save", "Cannot Save", "Cannot Save", "Can Save"}));
    // The not-mounted camera reports capacity as "-", while the run-start entry has no capacity
    // member at all.
    EXPECT_EQ(objects[2].members.at("capacity").text, "-");
    EXPECT_EQ(objects[0].members.count("capacity"), 0u);
    EXPECT_EQ(objects[0].members.at("message").text, "Processing started.");
}

TEST_F(CliFixture, PasswordsAppearInNoOutputAndNoLog)
{
    auto fleet = GoodFleet();
    auto wrong = Camera("wrong-password", camsim::Auth::Basic, camsim::CardState::kMounted);
    wrong.cameraFilePassword = kWrongPassword;
    fleet.push_back(wrong);
    StartFleet(fleet);

    std::vector<CliResult> results;
    results.push_back(Run(InfoArgs(m_camerasPath, LogPath())));
    auto json = InfoArgs(m_camerasPath, LogPath());
    json.push_back("--json");
    results.push_back(Run(json));
    // The third run shows progress on stderr and names a log in a missing folder. It therefore
    // also covers the progress line and the stderr log dump that follows a failed log write.
    CliContext terminal;
    terminal.showProgress = true;
    results.push_back(
        Run({"mount", "--cameras", m_camerasPath, "--log", m_sandbox.File("no/such/folder.log")}, terminal));
    ASSERT_EQ(results.back().status, CliExit::kLogNotWritten);

    // The camera file itself holds both passwords, so the search can hit.
    const std::string cameraFile = fenrow::test::Sandbox::ReadFile(m_camerasPath);
    ASSERT_NE(cameraFile.find(kPassword), std::string::npos);
    ASSERT_NE(cameraFile.find(kWrongPassword), std::string::npos);
    for (const CliResult& result : results) {
        // Both standard streams of all three runs are searched.
        for (const std::string* text : {&result.out, &result.err}) {
            EXPECT_EQ(text->find(kPassword), std::string::npos) << *text;
            EXPECT_EQ(text->find(kWrongPassword), std::string::npos) << *text;
        }
    }
    const std::string log = ReadLog();
    // Only the first two runs could write this log. A non-empty log keeps the two searches below
    // from passing on empty text.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.find(kPassword), std::string::npos);
    EXPECT_EQ(log.find(kWrongPassword), std::string::npos);
}

TEST_F(CliFixture, TwoRunsAppendToTheLogInOrder)
{
    StartFleet(GoodFleet());
    ASSERT_EQ(Run(InfoArgs(m_camerasPath, LogPath())).status, CliExit::kOk);
    const std::string first = ReadLog();
    ASSERT_EQ(SplitLines(first).size(), 5u);

    ASSERT_EQ(Run({"mount", "--cameras", m_camerasPath, "--log", LogPath(), "--lang", "1033"}).status,
              CliExit::kCameraError);  // the camera without a card cannot mount
    const std::string both = ReadLog();
    ASSERT_GT(both.size(), first.size());
    // The first run's bytes survive unchanged at the front, so the second run appended rather than
    // rewrote.
    EXPECT_EQ(both.substr(0, first.size()), first);
    const auto second = SplitLines(both.substr(first.size()));
    ASSERT_EQ(second.size(), 5u) << both;
    EXPECT_NE(second[0].find("Processing started.(001)"), std::string::npos);
    EXPECT_NE(second[1].find("Mounting completed successfully.(009)"), std::string::npos) << second[1];
    // On mount, the camera without a card reports 416, where info reported 007 for it. second[2]
    // is not checked.
    EXPECT_NE(second[3].find("Memory Card Not Inserted.(416)"), std::string::npos) << second[3];
    EXPECT_NE(second[4].find("Processing completed.(002)"), std::string::npos);
}

#ifndef _WIN32
// The system's reasons and FIFOs: POSIX only.

struct UnwritableLogCase
{
    const char* name;
    // Prepares the sandbox; returns the log path to use.
    std::string (*plant)(const fenrow::test::Sandbox& sandbox);
    // Text expected after "path: " in the stderr heading.
    const char* reason;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const UnwritableLogCase& c, std::ostream* os)
{
    *os << c.name;
}

const UnwritableLogCase kUnwritableLogs[] = {
    {"MissingFolder", [](const fenrow::test::Sandbox& box) { return box.File("missing-folder/Fenrowtool.log"); },
     "No such file or directory"},
    {"Folder", [](const fenrow::test::Sandbox& box) { return box.Path(); }, "Is a directory"},
    // Without a reader an open would wait for good; the rows were all
    // printed by then, so the tool looked finished but never ended.
    {"Fifo",
     [](const fenrow::test::Sandbox& box) {
         const std::string path = box.File("Fenrowtool.log");
         // If mkfifo fails, the returned text is not the planted path, so the expected heading
         // cannot match and the case fails.
         return mkfifo(path.c_str(), 0600) == 0 ? path : std::string("mkfifo failed");
     },
     "Not a regular file"},
};

class UnwritableLogTest : public CliFixture, public ::testing::WithParamInterface<UnwritableLogCase>
{
};

TEST_P(UnwritableLogTest, GoesToStandardErrorWithPathReasonAndExitThree)
{
    StartFleet(GoodFleet());
    // The sandbox is prepared only after the fleet is started and before the tool runs.
    const std::string path = GetParam().plant(m_sandbox);
    const CliResult result = Run(InfoArgs(m_camerasPath, path));

    EXPECT_EQ(result.status, CliExit::kLogNotWritten);
    // stderr starts with a fixed line, then the path as given and the system's reason.
    const std::string heading = "Failed to save a log file.\n" + path + ": " + GetParam().reason + "\n";
    ASSERT_EQ(result.err.substr(0, heading.size()), heading) << result.err;
    // Everything after the heading is the log text itself, still five CRLF lines, as the file
    // would have held.
    const std::string logText = result.err.substr(heading.size());
    const auto lines = SplitLines(logText);
    ASSERT_EQ(lines.size(), 5u) << logText;
    EXPECT_EQ(CountOf(logText, "\r\n"), 5u);
    EXPECT_NE(lines[0].find("Processing started.(001)"), std::string::npos);
    EXPECT_NE(lines[1].find("\t127.0.0.1\tMounted.(005)\t1024 / 7456"), std::string::npos);
    EXPECT_NE(lines[4].find("Processing completed.(002)"), std::string::npos);
    // The table was printed as usual.
    EXPECT_EQ(SplitLines(result.out).size(), 6u);
}

// Names each instance by its case, e.g. .../Fifo, so a failing path is identified.
INSTANTIATE_TEST_SUITE_P(Paths, UnwritableLogTest, ::testing::ValuesIn(kUnwritableLogs),
                         [](const ::testing::TestParamInfo<UnwritableLogCase>& info) { return info.param.name; });

// A FIFO planted as the default log in the start-up folder is refused the
// same way, without waiting for a reader.
TEST_F(CliFixture, FifoAsTheDefaultLogIsRefused)
{
    StartFleet(GoodFleet());
    const std::string fifo = m_sandbox.File("Fenrowtool.log");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // RunInSandbox runs without --log, so the tool opens the default Fenrowtool.log that the FIFO
    // above occupies.
    const CliResult result = RunInSandbox({"info", "--cameras", m_camerasPath, "--lang", "1033"});

    EXPECT_EQ(result.status, CliExit::kLogNotWritten);
    // A substring search is used because the heading's path is whatever form the tool built for
    // the default log.
    EXPECT_NE(result.err.find("Fenrowtool.log: Not a regular file\n"), std::string::npos) << result.err;
}

#endif  // _WIN32

// Control bytes in a camera file's host names reach neither the table nor
// the log file raw: no forged line, no extra field.
TEST_F(CliFixture, ControlBytesInHostNamesAreEscapedInTheLog)
{
    StartFleet(GoodFleet());
    const std::string cameras = m_sandbox.File("forged.csv");
    // One header line, then two entries. The first host field holds tabs laid out like a whole log
    // line. The second is a quoted field holding a CR. Neither host can be reached.
    fenrow::test::Sandbox::WriteFile(cameras,
                                     "Fenrowtool\n"
                                     "x\t2099/01/01 00:00:00\tcam9\tMounting completed.(009),root,pw,80\n"
                                     "\"y\r2099/01/01 00:00:00\",root,pw,80\n");
    const CliResult result = Run(InfoArgs(cameras, LogPath()));
    EXPECT_EQ(result.status, CliExit::kCameraError) << result.err;

    const auto log = SplitLines(ReadLog());
    // Four lines (start, two cameras, end) show that the embedded CR split no line.
    ASSERT_EQ(log.size(), 4u) << ReadLog();
    // A tab inside the host is written as \x09, and the log's real field separators stay raw tabs.
    EXPECT_NE(log[1].find("\tx\\x092099/01/01 00:00:00\\x09cam9\\x09Mounting completed.(009)\t"
                          "Failed to connect to the camera.(301)\r"),
              std::string::npos)
        << log[1];
    EXPECT_NE(log[2].find("\ty\\x0D2099/01/01 00:00:00\tFailed to connect to the camera.(301)\r"), std::string::npos)
        << log[2];
    for (const std::string& line : log)
        EXPECT_EQ(CountOf(line, "\r"), 1u) << line;
    EXPECT_EQ(CountOf(result.out, "\r"), 0u);
}

TEST_F(CliFixture, LanguageOptionPicksTheMessagesAndLogLines)
{
    const StringTable& german = StringTable::ForLanguage(1031);
    const StringTable& english = StringTable::ForLanguage(1033);
    // If both languages gave the same text, the checks below could not tell which table was used.
    ASSERT_NE(german.Get(Ids::kProcessingStarted), english.Get(Ids::kProcessingStarted));
    StartFleet(GoodFleet());

    const CliResult result = Run({"info", "--cameras", m_camerasPath, "--log", LogPath(), "--lang", "1031"});
    EXPECT_EQ(result.status, CliExit::kOk) << result.err;
    EXPECT_NE(result.out.find(german.Get(Ids::kProcessingStarted)), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(german.Get(Ids::kMounted)), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(german.Get(Ids::kHeaderMessage)), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find(english.Get(Ids::kProcessingStarted)), std::string::npos);

    // The log file carries the texts in the system's code page.
    using fenrow::platform::ToSystemCodePage;
    const std::string log = ReadLog();
    // The log compares after conversion to the system code page, while stdout is matched against
    // the table text as it stands.
    EXPECT_NE(log.find(ToSystemCodePage(german.Get(Ids::kProcessingStarted)) + "(001)"), std::string::npos) << log;
    EXPECT_NE(log.find(ToSystemCodePage(german.Get(Ids::kNotMounted)) + "(006)"), std::string::npos) << log;
}

TEST_F(CliFixture, ProgressLineOnlyWhenAskedFor)
{
    StartFleet(GoodFleet());
    CliContext terminal;
    terminal.showProgress = true;
    const CliResult shown = Run(InfoArgs(m_camerasPath, LogPath()), terminal);
    EXPECT_EQ(shown.status, CliExit::kOk);
    // Each counter starts with CR plus the escape sequence that erases the line, then "k / 3" for
    // three cameras.
    for (const char* counter : {"\r\x1b[K1 / 3", "\r\x1b[K2 / 3", "\r\x1b[K3 / 3"})
        EXPECT_NE(shown.err.find(counter), std::string::npos) << counter;
    // The line is erased before the run ends, and never reaches the table.
    EXPECT_EQ(shown.err.substr(shown.err.size() - 4), "\r\x1b[K");
    EXPECT_EQ(shown.out.find('\r'), std::string::npos);

    const CliResult piped = Run(InfoArgs(m_camerasPath, LogPath()));
    EXPECT_EQ(piped.status, CliExit::kOk);
    // With the default context no progress is asked for, so stderr stays empty.
    EXPECT_EQ(piped.err, "");
}

TEST_F(CliFixture, DefaultLogFileIsInTheCurrentFolder)
{
    StartFleet(GoodFleet());
    const CliResult result = RunInSandbox({"info", "--cameras", m_camerasPath, "--lang", "1033"});

    EXPECT_EQ(result.status, CliExit::kOk);
    // Without --log the entries land in Fenrowtool.log in the folder RunInSandbox runs in.
    const std::string log = fenrow::test::Sandbox::ReadFile(m_sandbox.File("Fenrowtool.log"));
    EXPECT_EQ(SplitLines(log).size(), 5u) << log;
}

}  // namespace
}  // namespace clitest
