/*
 * Reads signed decimal numbers from byte ranges that need not end in a terminator and stops at the
 * range's end. ReadDecimalFieldAt lets callers point at an offset without checking the length
 * first.
 */
#include "core/camera/DecimalField.h"

#include <limits>

namespace {

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

int32_t ReadDecimalField(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulated as a negative number so that INT32_MIN fits too.
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 - (text[i] - '0');
        if (value < kMin) {
            value = kMin - 1;  // saturated; further digits change nothing
        }
    }
    if (negative)
        return static_cast<int32_t>(value < kMin ? kMin : value);
    const int64_t positive = -value;
    // For example, "2147483648" accumulates to -2147483648, whose negation exceeds kMax and is
    // held at 2147483647, while "-2147483648" takes the branch above unchanged.
    return static_cast<int32_t>(positive > kMax ? kMax : positive);
}

int32_t ReadDecimalFieldAt(std::string_view text, std::size_t offset)
{
    if (offset >= text.size())
        return 0;
    return ReadDecimalField(text.substr(offset));
}
