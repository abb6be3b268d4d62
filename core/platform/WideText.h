#pragma once

#include <string>
#include <string_view>

// Windows only: the core and the command-line tool keep every text and path
// in UTF-8; the system's wide (UTF-16) calls are the only ones that reach
// every file name, whatever the ANSI code page. These convert at the call.
namespace fenrow::platform {

// UTF-8 to UTF-16; a byte that is no UTF-8 becomes U+FFFD.
std::wstring ToWide(std::string_view utf8);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string FromWide(std::wstring_view wide);

// UTF-8 to the given code page. A character the code page lacks becomes
// "?", never a look-alike (no "best fit": "ä" stays "?" under code page 932
// rather than turning into "a").
std::string ToCodePage(std::string_view utf8, unsigned codePage);

// Text in the given code page to UTF-8.
std::string FromCodePage(std::string_view bytes, unsigned codePage);

// A system error number (GetLastError) in the system's words, in UTF-8,
// without the trailing line break.
std::string SystemErrorText(unsigned long error);

}  // namespace fenrow::platform
