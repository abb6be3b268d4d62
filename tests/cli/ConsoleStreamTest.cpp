#include "cli/ConsoleStream.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

TEST(CompleteUtf8Length, StopsBeforeACharacterCutInTwo)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::size_t length;
    };
    // clang-format off
    const Case cases[] = {
        {"empty",               "",                     0},
        {"ascii",               "Mounted.",             8},
        {"two bytes whole",     "K\xC3\xBC",            3},   // Kü
        {"two bytes cut",       "K\xC3",                1},
        {"three bytes whole",   "\xE3\x83\x9E",         3},   // マ
        {"three bytes cut at 2","a\xE3\x83",            1},
        {"three bytes cut at 1","a\xE3",                1},
        {"four bytes whole",    "\xF0\x9F\x93\xB7",     4},   // a camera emoji
        {"four bytes cut at 3", "ab\xF0\x9F\x93",       2},
        {"stray continuation",  "a\x83",                2},   // no lead to wait for
        {"stray lead then ascii","\xE3z",               2},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(CompleteUtf8Length(c.text), c.length) << c.name;
}

// What the stream hands its sink, call by call.
struct Recorder
{
    std::vector<std::string> calls;
    LineStreamBuf::Sink Sink()
    {
        return [this](std::string_view text) { calls.emplace_back(text); };
    }
};

TEST(LineStreamBuf, HandsOverOneWholeLinePerCall)
{
    Recorder recorder;
    {
        LineStreamBuf buffer(recorder.Sink());
        std::ostream out(&buffer);
        // A line written in pieces, as the table printer writes its columns.
        out << "005  "
            << "127.0.0.11  "
            << "Eingehängt." << '\n';
        EXPECT_EQ(recorder.calls, std::vector<std::string>({"005  127.0.0.11  Eingehängt.\n"}));
        // Two lines in one write still go one by one.
        out << "マウント\r\nzweite\n"
            << "rest";
        EXPECT_EQ(recorder.calls,
                  std::vector<std::string>({"005  127.0.0.11  Eingehängt.\n", "マウント\r\n", "zweite\n"}));
    }
    // The unfinished line goes when the stream goes.
    EXPECT_EQ(recorder.calls.back(), "rest");
}

TEST(LineStreamBuf, FlushHandsOverAPartialLineButNoHalfCharacter)
{
    Recorder recorder;
    LineStreamBuf buffer(recorder.Sink());
    std::ostream out(&buffer);
    // The progress line: no line end, a flush to show it.
    out << "\r3/11 K\xC3" << std::flush;
    EXPECT_EQ(recorder.calls, std::vector<std::string>({"\r3/11 K"}));
    out << "\xBC"
           "che"
        << std::flush;
    EXPECT_EQ(recorder.calls, std::vector<std::string>({"\r3/11 K",
                                                        "\xC3\xBC"
                                                        "che"}));
    // Nothing pending: a flush hands over nothing.
    out << std::flush;
    EXPECT_EQ(recorder.calls.size(), 2u);
}

}  // namespace
