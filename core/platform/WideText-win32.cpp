/*
 * Converts text between UTF-8, UTF-16 and Windows code pages by calling each Win32 conversion
 * twice: once with no buffer to learn the length, then into a string of exactly that size. The
 * code-page conversions go through UTF-16 and reuse ToWide and FromWide. No conversion reports an
 * error: a failure gives an empty result or the input unchanged. SystemErrorText turns an error
 * number into text with FormatMessageW.
 */
#include "core/platform/WideText.h"

#include <windows.h>

namespace fenrow::platform {

std::wstring ToWide(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    // The input's explicit length is passed instead of -1, so no terminating null is counted and
    // the result carries none.
    const int size = static_cast<int>(utf8.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string FromWide(std::wstring_view wide)
{
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

std::string ToCodePage(std::string_view utf8, unsigned codePage)
{
    if (codePage == CP_UTF8)
        return std::string(utf8);
    const std::wstring wide = ToWide(utf8);
    // ToWide is empty for empty input and for a failed conversion; either way the UTF-8 bytes come
    // back as they are.
    if (wide.empty())
        return utf8.empty() ? std::string() : std::string(utf8);
    const int size = static_cast<int>(wide.size());
    // The documented "?" for what the code page lacks; without
    // WC_NO_BEST_FIT_CHARS Windows would write a look-alike ("a" for "ä")
    // that reads as a different word.
    const DWORD flags = WC_NO_BEST_FIT_CHARS;
    const char defaultChar[] = "?";
    const int length = ::WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, defaultChar, nullptr);
    if (length <= 0)
        return std::string(utf8);
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, flags, wide.data(), size, text.data(), length, defaultChar, nullptr);
    return text;
}

std::string FromCodePage(std::string_view bytes, unsigned codePage)
{
    // Empty input would make the length query return 0, so it is returned at once.
    if (codePage == CP_UTF8 || bytes.empty())
        return std::string(bytes);
    const int size = static_cast<int>(bytes.size());
    const int length = ::MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    if (length <= 0)
        return std::string(bytes);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length);
    return FromWide(wide);
}

std::string SystemErrorText(unsigned long error)
{
    wchar_t* text = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // With ALLOCATE_BUFFER the system allocates text, which LocalFree releases; an unknown number
    // 5 reads as "error 5".
    std::string reason = length != 0 ? FromWide(std::wstring_view(text, length)) : "error " + std::to_string(error);
    ::LocalFree(text);
    // System messages end in a CR LF, which is trimmed along with trailing blanks.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
        reason.pop_back();
    return reason;
}

}  // namespace fenrow::platform
