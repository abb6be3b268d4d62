#include "cli/ConsoleStream.h"

LineStreamBuf::~LineStreamBuf()
{
    sync();
}

LineStreamBuf::int_type LineStreamBuf::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    m_pending.push_back(traits_type::to_char_type(c));
    if (m_pending.back() == '\n')
        HandOverLines();
    return c;
}

std::streamsize LineStreamBuf::xsputn(const char* text, std::streamsize count)
{
    m_pending.append(text, static_cast<std::size_t>(count));
    if (std::string_view(text, static_cast<std::size_t>(count)).find('\n') != std::string_view::npos)
        HandOverLines();
    return count;
}

int LineStreamBuf::sync()
{
    const std::size_t complete = CompleteUtf8Length(m_pending);
    if (complete != 0) {
        m_sink(std::string_view(m_pending).substr(0, complete));
        m_pending.erase(0, complete);
    }
    return 0;
}

void LineStreamBuf::HandOverLines()
{
    // One call per line: a reader on the other end of a pipe never sees a
    // line in two pieces, and the console gets whole characters.
    std::size_t start = 0;
    for (std::size_t end = m_pending.find('\n'); end != std::string::npos; end = m_pending.find('\n', start)) {
        m_sink(std::string_view(m_pending).substr(start, end + 1 - start));
        start = end + 1;
    }
    m_pending.erase(0, start);
}

std::size_t CompleteUtf8Length(std::string_view text)
{
    // Look back at most three bytes for the lead byte of the last character.
    const std::size_t size = text.size();
    for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(text[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue;  // a continuation byte: the lead is further back
        std::size_t needed = 1;
        if ((byte & 0xE0) == 0xC0)
            needed = 2;
        else if ((byte & 0xF0) == 0xE0)
            needed = 3;
        else if ((byte & 0xF8) == 0xF0)
            needed = 4;
        // A lead byte whose character is not complete yet waits; anything
        // else (ASCII, a stray byte) goes as it is.
        return back < needed ? size - back : size;
    }
    return size;
}
