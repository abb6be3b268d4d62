#pragma once

#include <functional>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

// Standard output and standard error of the Windows tool. The C runtime
// hands a console one byte at a time, and the console cannot put a UTF-8
// character together from bytes written apart: every non-ASCII character
// would come out as U+FFFD. So the stream collects whole lines and gives
// each to its sink in one piece: on a console as UTF-16 through
// WriteConsoleW, to a pipe or file as the UTF-8 bytes themselves.
//
// Used on the thread that writes to the stream; the streams' own users
// already serialise their writes.
class LineStreamBuf : public std::streambuf
{
public:
    using Sink = std::function<void(std::string_view)>;
    explicit LineStreamBuf(Sink sink) : m_sink(std::move(sink)) {}
    ~LineStreamBuf() override;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    // A flush hands over what is collected so far (the progress line has no
    // line end), keeping back only a character cut in two.
    int sync() override;

private:
    void HandOverLines();
    Sink m_sink;
    std::string m_pending;
};

// The length of the longest start of text that does not end inside a UTF-8
// character: what can be shown now without cutting one in two.
std::size_t CompleteUtf8Length(std::string_view text);

// Windows: gives standard output and standard error such a stream, with
// the sink their handle needs; and the command line as UTF-8, each
// argument after the program's name. Elsewhere neither exists.
#ifdef _WIN32
void UseLineStreamsForStandardOutput();
std::vector<std::string> CommandLineArguments();
#endif
