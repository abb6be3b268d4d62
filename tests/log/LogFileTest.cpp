// The pending text and the log-file step: append-only, nothing lost, nothing
// written twice.
#include "core/log/LogFile.h"
#include "core/log/PendingLog.h"
#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

namespace {

using fenrow::test::CSandbox;

// The first byte where the two texts differ, or npos when they are equal;
// keeps a failure message short for texts of many kilobytes.
std::size_t FirstDifference(const std::string& a, const std::string& b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] != b[i])
            return i;
    }
    return a.size() == b.size() ? std::string::npos : common;
}

std::string NumberedLine(int i)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "2024/01/01 00:00:00\tcam-%04d\tMounted.(009)\r\n", i);
    return buffer;
}

TEST(PendingLog, AppendSnapshotDropAndClear)
{
    PendingLog pending;
    EXPECT_TRUE(pending.Empty());
    pending.Append("one\r\n");
    pending.Append("two\r\n");
    EXPECT_FALSE(pending.Empty());
    EXPECT_EQ("one\r\ntwo\r\n", pending.Snapshot());

    pending.DropFront(5);
    EXPECT_EQ("two\r\n", pending.Snapshot());
    pending.DropFront(1000);
    EXPECT_EQ("", pending.Snapshot());
    EXPECT_TRUE(pending.Empty());

    pending.Append("three\r\n");
    pending.Clear();
    EXPECT_TRUE(pending.Empty());
}

TEST(AppendToLogFile, CreatesAFileThatDoesNotExist)
{
    CSandbox sandbox;
    const std::string path = sandbox.File("new.log");
    ASSERT_FALSE(CSandbox::Exists(path));
    EXPECT_TRUE(AppendToLogFile(path, "first\r\n"));
    EXPECT_EQ("first\r\n", CSandbox::ReadFile(path));
}

TEST(AppendToLogFile, AppendsAndNeverTruncates)
{
    CSandbox sandbox;
    const std::string path = sandbox.File("Fenrowtool.log");
    CSandbox::WriteFile(path, "older run\r\n");
    EXPECT_TRUE(AppendToLogFile(path, "a\r\n"));
    EXPECT_TRUE(AppendToLogFile(path, ""));
    EXPECT_TRUE(AppendToLogFile(path, std::string("b\0c\r\n", 5)));
    EXPECT_EQ(std::string("older run\r\na\r\nb\0c\r\n", 19), CSandbox::ReadFile(path));
}

TEST(AppendToLogFile, EmptyTextStillCreatesTheFile)
{
    CSandbox sandbox;
    const std::string path = sandbox.File("empty.log");
    EXPECT_TRUE(AppendToLogFile(path, ""));
    EXPECT_TRUE(CSandbox::Exists(path));
    EXPECT_EQ("", CSandbox::ReadFile(path));
}

TEST(AppendToLogFile, FailsForPathsThatCannotBeWritten)
{
    CSandbox sandbox;
    const std::string regularFile = sandbox.File("plain");
    CSandbox::WriteFile(regularFile, "x");
    // A parent that is a regular file fails even for root.
    // clang-format off
    const std::string cases[] = {
        regularFile + "/Fenrowtool.log",
        sandbox.Path(),
        sandbox.File("missing-folder/Fenrowtool.log"),
        "",
        sandbox.File(std::string("a\0b", 3)),
    };
    // clang-format on
    for (const std::string& path : cases)
        EXPECT_FALSE(AppendToLogFile(path, "line\r\n")) << path;
    EXPECT_EQ("x", CSandbox::ReadFile(regularFile));
    EXPECT_FALSE(CSandbox::Exists(sandbox.File("a")));
}

TEST(WritePendingLog, SuccessEmptiesThePendingText)
{
    CSandbox sandbox;
    const std::string path = sandbox.File("Fenrowtool.log");
    PendingLog pending;
    pending.Append("run 1 line 1\r\n");
    pending.Append("run 1 line 2\r\n");
    ASSERT_TRUE(WritePendingLog(pending, path));
    EXPECT_TRUE(pending.Empty());

    pending.Append("run 2 line 1\r\n");
    ASSERT_TRUE(WritePendingLog(pending, path));
    EXPECT_EQ("run 1 line 1\r\nrun 1 line 2\r\nrun 2 line 1\r\n", CSandbox::ReadFile(path));
}

TEST(WritePendingLog, FailureKeepsTheTextWholeForTheNextWrite)
{
    CSandbox sandbox;
    const std::string regularFile = sandbox.File("plain");
    CSandbox::WriteFile(regularFile, "x");
    const std::string badPath = regularFile + "/Fenrowtool.log";
    const std::string goodPath = sandbox.File("chosen.log");

    PendingLog pending;
    pending.Append("first\r\n");
    EXPECT_FALSE(WritePendingLog(pending, badPath));
    EXPECT_EQ("first\r\n", pending.Snapshot());

    pending.Append("second\r\n");
    EXPECT_FALSE(WritePendingLog(pending, badPath));
    EXPECT_EQ("first\r\nsecond\r\n", pending.Snapshot());

    EXPECT_TRUE(WritePendingLog(pending, goodPath));
    EXPECT_TRUE(pending.Empty());
    EXPECT_TRUE(WritePendingLog(pending, goodPath));
    EXPECT_EQ("first\r\nsecond\r\n", CSandbox::ReadFile(goodPath));
}

// The worker appends while the Save command writes: every line must reach
// the file exactly once, in order.
TEST(WritePendingLog, ConcurrentAppendAndWriteLoseAndRepeatNothing)
{
    constexpr int kLines = 2000;
    CSandbox sandbox;
    const std::string path = sandbox.File("Fenrowtool.log");
    PendingLog pending;
    std::atomic<bool> appending{true};

    std::thread writer([&] {
        int writes = 0;
        while (appending.load() || !pending.Empty()) {
            EXPECT_TRUE(WritePendingLog(pending, path));
            ++writes;
        }
        EXPECT_GT(writes, 0);
    });
    std::string expected;
    for (int i = 0; i < kLines; ++i) {
        const std::string line = NumberedLine(i);
        expected += line;
        pending.Append(line);
    }
    appending.store(false);
    writer.join();

    EXPECT_TRUE(pending.Empty());
    const std::string written = CSandbox::ReadFile(path);
    EXPECT_EQ(expected.size(), written.size());
    EXPECT_EQ(std::string::npos, FirstDifference(expected, written));
}

// The automatic write and the Save command on two threads: the file step
// never interleaves, so the file holds each line once.
TEST(WritePendingLog, TwoWritersNeverWriteALineTwice)
{
    constexpr int kLines = 2000;
    CSandbox sandbox;
    const std::string path = sandbox.File("Fenrowtool.log");
    PendingLog pending;
    std::string expected;
    for (int i = 0; i < kLines; ++i) {
        expected += NumberedLine(i);
        pending.Append(NumberedLine(i));
    }
    auto writeTillEmpty = [&] {
        for (int i = 0; i < 100 && !pending.Empty(); ++i)
            EXPECT_TRUE(WritePendingLog(pending, path));
    };
    std::thread first(writeTillEmpty);
    std::thread second(writeTillEmpty);
    first.join();
    second.join();
    EXPECT_TRUE(pending.Empty());
    const std::string written = CSandbox::ReadFile(path);
    EXPECT_EQ(expected.size(), written.size());
    EXPECT_EQ(std::string::npos, FirstDifference(expected, written));
}

TEST(DefaultLogPath, JoinsFolderAndFileName)
{
    EXPECT_EQ("/home/admin/Fenrowtool.log", DefaultLogPath("/home/admin"));
    // The root keeps its doubled separator, which the file system accepts.
    EXPECT_EQ("//Fenrowtool.log", DefaultLogPath("/"));
    // No folder: the bare name, never the file-system root.
    EXPECT_EQ("Fenrowtool.log", DefaultLogPath(""));
}

}  // namespace
