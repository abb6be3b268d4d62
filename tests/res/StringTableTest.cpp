/*
 * Checks the string tables. The English table from StringTable::ForLanguage(1033) must hold the
 * exact texts that other code relies on, and no entry beyond the known ones. Unknown languages
 * must fall back to that same English object, and missing entries must read empty. Concurrent
 * first lookups must still give one table per language. StringTable::Parse is tested directly on
 * its line format: the comments, blank lines, escapes and line ends it accepts, and the malformed
 * lines that make it refuse the whole text.
 */
#include "core/res/StringIds.h"
#include "core/res/StringTable.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// One expected pair of a numeric string id and its exact English text. Each element of
// kRequiredEnglish becomes one case of EnglishText.
struct RequiredText
{
    int id;
    const char* text;
};

// The English texts other parts of the program and the log file depend on,
// byte for byte.
// clang-format off
const RequiredText kRequiredEnglish[] = {
    {Ids::kAboutTitle, "About Tesmara Fenrowtool"},
    {Ids::kCardNotInserted, "Memory Card Not Inserted."},
    {Ids::kLogWindowTitle, "Log List - Tesmara Fenrowtool"},
    {Ids::kHeaderCode, "Code"},
    {Ids::kHeaderDateTime, "Date and Time"},
    {Ids::kHeaderHostName, "Host Name"},
    {Ids::kHeaderMessage, "Message"},
    {Ids::kCameraFileUnreadable, "Failed to read the camera specification file. Please check the contents of the file."},
    {Ids::kTooManyCopies, "Up to 10 tools can be launched at the same time."},
    {Ids::kFailedToConnect, "Failed to connect to the camera."},
    {Ids::kFileInUse, "Cannot access the file. Another application is using it."},
    {Ids::kAuthenticationFailed, "User authentication failed."},
    {Ids::kProcessingCanceled, "Processing canceled."},
    {Ids::kSaveLogFailed, "Failed to save a log file."},
    {Ids::kHeaderHttpPort, "HTTP Port"},
    {Ids::kHeaderAccount, "Administrator Account"},
    {Ids::kCardInUse, "The memory card is in use."},
    {Ids::kMountSucceeded, "Mounting completed successfully."},
    {Ids::kTooManyCameras, "Exceed the maximum number of camera information. No more camera information can be added."},
    {Ids::kBadHostName, "Please specify the hostname correctly."},
    {Ids::kBadPort, "Please specify the HTTP port number. (80, 1024-65535)"},
    {Ids::kBadAccount, "Please specify the administrator account name correctly."},
    {Ids::kBadPassword, "Please specify the administrator password correctly."},
    {Ids::kUnmountSucceeded, "Unmounting completed successfully."},
    {Ids::kInformationFailed, "Information acquisition failed."},
    {Ids::kUnmountFailed, "Unmount failed."},
    {Ids::kMountFailed, "Mount failed."},
    {Ids::kAskExitUnsaved, "The log file is not saved yet.\nAre you sure you want to close this application?"},
    {Ids::kAskStartUnsaved, "The log file is not saved yet.\nAre you sure you want to start the process?"},
    {Ids::kAskCloseLogUnsaved, "The log file is not saved yet.\nAre you sure you want to close the log window?"},
    {Ids::kAutoSaveLogFailed, "Failed to save a log file.\nPress Save to save a log file manually."},
    {Ids::kProcessingStarted, "Processing started."},
    {Ids::kProcessingCompleted, "Processing completed."},
    {Ids::kMounted, "Mounted."},
    {Ids::kFilterAllFiles, "All Files (*.*)|*.*||"},
    {Ids::kFilterCsvFiles, "CSV Files (*.csv)|*.csv||"},
    {Ids::kFilterLogFiles, "Log Files (*.log)|*.log||"},
    {Ids::kCameraNotSupported, "The specified camera is not supported with this tool."},
    {Ids::kCameraFileNotFound, "The camera specification file cannot be found."},
    {Ids::kNotMounted, "Not Mounted."},
    {Ids::kCameraControlFailed, "Camera control failed.[%1]"},
    {Ids::kHeaderCapacity, "Memory Card Used/Total Capacity (MB)"},
    {Ids::kHeaderManual, "Manual"},
    {Ids::kHeaderUpload, "Upload"},
    {Ids::kHeaderTimer, "Timer"},
    {Ids::kHeaderEvent, "Event"},
    {Ids::kHeaderStream, "Recording-Mode Stream"},
    {Ids::kCanSave, "Can Save"},
    {Ids::kCannotSave, "Cannot Save"},
    {Ids::kAppTitle, "Tesmara Fenrowtool"},
    {Ids::kCamerasAtOnce, "Cameras at Once"},
    {Ids::kStopNow, "Stop Now"},
    {Ids::kRunAgainOnFailed, "Run Again on Failed Cameras"},
    {Ids::kStoppingAfterInProgress, "The run ends after the cameras in progress."},
    {Ids::kGivingUpInProgress, "The cameras in progress are given up; the run ends now."},
};
// clang-format on

class EnglishText : public testing::TestWithParam<RequiredText>
{
};

// The comparison is exact, so a changed space, full stop or "\n" fails here.
TEST_P(EnglishText, EqualsTheRequiredBytes)
{
    const StringTable& english = StringTable::ForLanguage(1033);
    // The id is streamed on failure because a parameterised case is otherwise named only by its
    // index.
    EXPECT_EQ(english.Get(GetParam().id), GetParam().text) << "string " << GetParam().id;
}

// Instantiates one test case per element of kRequiredEnglish.
INSTANTIATE_TEST_SUITE_P(All, EnglishText, testing::ValuesIn(kRequiredEnglish));

// Window texts are looked up by dotted string keys through the string overload of Get, unlike the
// numbered texts above.
TEST(StringTable, EnglishCarriesTheWindowTexts)
{
    const StringTable& english = StringTable::ForLanguage(1033);
    EXPECT_EQ(english.Get("main.label_account"), "Administrator Account :");
    EXPECT_EQ(english.Get("main.button_import"), "Add from a Camera Specification File");
    EXPECT_EQ(english.Get("log.counter_initial"), "0 / 30");
    EXPECT_EQ(english.Get("about.version"), "Tesmara Fenrowtool Version 2.0.0.17");
}

// Where a refusal or a failed write happened, and the names screen readers
// read.
constexpr const char* kWhereAndNames[] = {
    "a11y.camera_list", "a11y.log_list",    "a11y.agreement",        "a11y.information", "a11y.error",
    "where.line",       "where.empty_line", "where.byte_order_mark", "where.log_write",
};

// The notices of the libraries the program is built with.
constexpr const char* kLibraryNotices[] = {"about.qt"};

// With 55 numbered texts, 9 names and places, and 1 library notice, the English table must hold
// exactly 90 entries. The 25 window texts are not listed, so only this total catches one that is
// missing or extra.
TEST(StringTable, EnglishHasNoEntryBeyondTheKnownOnes)
{
    // The numbered texts above, 25 window texts, the texts of where and
    // names and the library notices: a stray or misspelt key shows up here
    // before it shows up as an empty label.
    const StringTable& english = StringTable::ForLanguage(1033);
    // Emptiness is checked because Get gives "" for a missing key, and Parse also accepts an empty
    // text. A key that is absent and a key that is present but blank both fail here.
    for (const char* key : kWhereAndNames)
        EXPECT_FALSE(english.Get(key).empty()) << key;
    for (const char* key : kLibraryNotices)
        EXPECT_FALSE(english.Get(key).empty()) << key;
    EXPECT_EQ(english.Entries().size(),
              std::size(kRequiredEnglish) + 25 + std::size(kWhereAndNames) + std::size(kLibraryNotices));
}

// Covers zero, a negative value and several identifiers without a table of their own. Each must
// resolve to the English table object itself, with the same address, and not to a copy.
TEST(StringTable, UnknownLanguageFallsBackToEnglish)
{
    for (int language : {0, 1043, 1046, -1, 2057}) {
        const StringTable& table = StringTable::ForLanguage(language);
        EXPECT_EQ(table.Language(), 1033) << language;
        EXPECT_EQ(&table, &StringTable::ForLanguage(1033)) << language;
        EXPECT_EQ(table.Get(Ids::kMounted), "Mounted.") << language;
    }
}

// Has is what tells a missing entry from one whose text is empty, since Get returns "" for both.
// Id 111 and the unknown key exist only as ids with no entry.
TEST(StringTable, MissingEntriesReadEmpty)
{
    const StringTable& english = StringTable::ForLanguage(1033);
    EXPECT_FALSE(english.Has(111));
    EXPECT_EQ(english.Get(111), "");
    EXPECT_FALSE(english.Has("main.no_such_key"));
    EXPECT_EQ(english.Get("main.no_such_key"), "");
    EXPECT_TRUE(english.Has(Ids::kAppTitle));
}

// Eight threads race on the first lookups of two languages: odd indexes ask for 1041, even ones
// for 1036. Every thread must get the very object that a later lookup of the same language
// returns, so concurrent first use must not build a second table.
TEST(StringTable, OneTablePerLanguageAcrossThreads)
{
    constexpr int kThreads = 8;
    std::vector<const StringTable*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([i, &seen] { seen[i] = &StringTable::ForLanguage(i % 2 ? 1041 : 1036); });
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(seen[i], &StringTable::ForLanguage(i % 2 ? 1041 : 1036)) << i;
        EXPECT_EQ(seen[i]->Language(), i % 2 ? 1041 : 1036) << i;
    }
}

TEST(StringTableParse, ReadsEntriesEscapesCommentsAndLineEnds)
{
    const auto table = StringTable::Parse(
        "# comment\n"
        "\n"
        "101\tfirst\\nsecond\r\n"
        "main.label\tA\\tB\\\\C\n"
        "#102\tnot an entry\n"
        "57344\tlast line without end",
        1031);
    // Parse returns an optional-like result, and ASSERT stops the case before the dereferences
    // below if it is empty.
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->Language(), 1031);
    EXPECT_EQ(table->Entries().size(), 3u);
    EXPECT_EQ(table->Get(101), "first\nsecond");
    EXPECT_EQ(table->Get("main.label"), "A\tB\\C");
    EXPECT_EQ(table->Get(57344), "last line without end");
    EXPECT_FALSE(table->Has(102));
}

// A tab followed by nothing is a valid entry with empty text. It is distinct from a missing key,
// as the Has check shows.
TEST(StringTableParse, EmptyTextIsAnEntry)
{
    const auto table = StringTable::Parse("101\t\n", 1033);
    ASSERT_TRUE(table.has_value());
    EXPECT_TRUE(table->Has(101));
    EXPECT_EQ(table->Get(101), "");
}

class MalformedLine : public testing::TestWithParam<const char*>
{
};

// Each bad line follows a valid "101" line, so the test proves that one malformed line makes Parse
// reject the whole text rather than skip that line. For example, "101\tthe same key again" is
// refused as a duplicate of that first line.
TEST_P(MalformedLine, IsRefused)
{
    // The trailing "\n" puts the bad line in the middle of the text rather than at its end.
    const std::string text = std::string("101\tgood\n") + GetParam() + "\n";
    EXPECT_FALSE(StringTable::Parse(text, 1033).has_value()) << GetParam();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(All,
                         MalformedLine,
                         testing::Values("no tab at all",
                                         "\tempty key",
                                         "two words\ttext",
                                         "0101\tleading zero",
                                         "12a\tnumber and letters",
                                         "main-label\tdash in key",
                                         "102\tunknown escape \\q",
                                         "102\ttrailing backslash\\",
                                         "102\tone\tliteral tab",
                                         "101\tthe same key again",
                                         " 102\tleading blank"));
// clang-format on

}  // namespace
