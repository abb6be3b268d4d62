/*
 * Reads JSON strictly so tests can check the tool's output against the standard's rules. Parse
 * builds a Reader over the text, and Document reads exactly one value with optional blanks around
 * it. ReadValue picks a reader by the first character: object, array, string, literal or integer;
 * these recurse and all advance one shared position, m_pos. Any broken rule returns std::nullopt
 * up through every level, so a caller gets either a whole Value tree or nothing. Numbers are
 * integers only, and objects keep their member order beside the map and refuse duplicate names.
 */
#include "tests/cli/MiniJson.h"

#include <cstdint>

namespace minijson {
namespace {

class Reader
{
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    // The length check makes leftover text fail, as in {"a":1}{ where m_pos stops at the second
    // brace.
    std::optional<Value> Document()
    {
        SkipBlanks();
        auto value = ReadValue();
        SkipBlanks();
        if (!value || m_pos != m_text.size())
            return std::nullopt;
        return value;
    }

private:
    // Only JSON's four whitespace characters are skipped; any other byte ends the skip.
    void SkipBlanks()
    {
        while (m_pos < m_text.size() &&
               (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n' || m_text[m_pos] == '\r'))
            ++m_pos;
    }

    bool Take(char c)
    {
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // substr clamps at the end of the text, so a word running past it compares unequal and nothing
    // is consumed.
    bool TakeWord(std::string_view word)
    {
        if (m_text.substr(m_pos, word.size()) != word)
            return false;
        m_pos += word.size();
        return true;
    }

    // For false and null, the fields not set here keep Value's defaults. A character that starts
    // no value falls through to ReadInteger, which rejects it.
    std::optional<Value> ReadValue()
    {
        if (m_pos >= m_text.size())
            return std::nullopt;
        Value value;
        const char c = m_text[m_pos];
        if (c == '{')
            return ReadObject();
        if (c == '[')
            return ReadArray();
        if (c == '"') {
            auto text = ReadString();
            if (!text)
                return std::nullopt;
            value.kind = Value::Kind::String;
            value.text = *text;
            return value;
        }
        if (TakeWord("true")) {
            value.kind = Value::Kind::Bool;
            value.boolean = true;
            return value;
        }
        if (TakeWord("false")) {
            value.kind = Value::Kind::Bool;
            return value;
        }
        if (TakeWord("null"))
            return value;
        return ReadInteger();
    }

    // Only an optional minus and digits are read, with no fraction or exponent: in 1.5, reading
    // stops at the dot, and the caller then fails on the leftover text. "-" alone has no digits
    // and fails; "01" starts with a zero followed by more digits and fails, while "0" and "-0"
    // pass.
    std::optional<Value> ReadInteger()
    {
        const std::size_t start = m_pos;
        Take('-');
        const std::size_t digits = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9')
            ++m_pos;
        if (m_pos == digits || (m_text[digits] == '0' && m_pos - digits > 1))
            return std::nullopt;
        Value value;
        value.kind = Value::Kind::Number;
        value.number = std::stoll(std::string(m_text.substr(start, m_pos - start)));
        return value;
    }

    // Take('[') always succeeds here, since ReadValue came here on that character; an empty array
    // returns at once.
    std::optional<Value> ReadArray()
    {
        Value value;
        value.kind = Value::Kind::Array;
        Take('[');
        SkipBlanks();
        if (Take(']'))
            return value;
        for (;;) {
            SkipBlanks();
            auto item = ReadValue();
            if (!item)
                return std::nullopt;
            value.items.push_back(std::move(*item));
            SkipBlanks();
            if (Take(']'))
                return value;
            if (!Take(','))
                return std::nullopt;
        }
    }

    std::optional<Value> ReadObject()
    {
        Value value;
        value.kind = Value::Kind::Object;
        Take('{');
        SkipBlanks();
        if (Take('}'))
            return value;
        for (;;) {
            SkipBlanks();
            auto name = ReadString();
            if (!name)
                return std::nullopt;
            SkipBlanks();
            if (!Take(':'))
                return std::nullopt;
            SkipBlanks();
            auto member = ReadValue();
            // A repeated name rejects the whole object rather than keeping either value.
            if (!member || value.members.count(*name))
                return std::nullopt;
            value.memberOrder.push_back(*name);
            value.members.emplace(*name, std::move(*member));
            SkipBlanks();
            if (Take('}'))
                return value;
            if (!Take(','))
                return std::nullopt;
        }
    }

    // Encodes a code point as one to four UTF-8 bytes; for example, 0xFFFD takes the three-byte
    // branch: 0xE0|0xF = 0xEF, 0x80|0x3F = 0xBF, 0x80|0x3D = 0xBD.
    static void AppendUtf8(std::string& out, uint32_t c)
    {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    // Exactly four hex digits of either case; fewer than four bytes left, or a non-hex byte,
    // fails.
    std::optional<uint32_t> ReadHex4()
    {
        if (m_pos + 4 > m_text.size())
            return std::nullopt;
        uint32_t value = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = m_text[m_pos++];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= c - '0';
            else if (c >= 'a' && c <= 'f')
                value |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                value |= c - 'A' + 10;
            else
                return std::nullopt;
        }
        return value;
    }

    std::optional<std::string> ReadString()
    {
        if (!Take('"'))
            return std::nullopt;
        std::string out;
        while (m_pos < m_text.size()) {
            // Bytes of 0x80 and above are copied as they stand, with no check that they form
            // UTF-8.
            const auto c = static_cast<uint8_t>(m_text[m_pos++]);
            if (c == '"')
                return out;
            if (c < 0x20)
                return std::nullopt;  // raw control bytes are not allowed in JSON strings
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (m_pos >= m_text.size())
                return std::nullopt;
            const char e = m_text[m_pos++];
            // clang-format off
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                auto c1 = ReadHex4();
                if (!c1)
                    return std::nullopt;
                uint32_t code = *c1;
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (!TakeWord("\\u"))
                        return std::nullopt;
                    auto c2 = ReadHex4();
                    if (!c2 || *c2 < 0xDC00 || *c2 > 0xDFFF)
                        return std::nullopt;
                    code = 0x10000 + ((code - 0xD800) << 10) + (*c2 - 0xDC00);
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    return std::nullopt;
                }
                AppendUtf8(out, code);
                break;
            }
            // clang-format on
            default:
                return std::nullopt;
            }
        }
        // The text ended before the closing quote.
        return std::nullopt;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

}  // namespace

// Each call uses a fresh Reader, so no position carries over between calls.
std::optional<Value> Parse(std::string_view text)
{
    return Reader(text).Document();
}

}  // namespace minijson
