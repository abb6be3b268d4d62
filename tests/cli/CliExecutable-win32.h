#pragma once

#include "core/platform/WideText.h"

#include <windows.h>

#include <string>

namespace clitest {

// The real fenrowtool-cli.exe, found from this test program's own folder
// (FENROW_CLI_FROM_TESTS is its path relative to it).
inline std::wstring CliExecutablePath()
{
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    path.erase(path.find_last_of(L"\\/") + 1);
    return path + fenrow::platform::ToWide(FENROW_CLI_FROM_TESTS);
}

}  // namespace clitest
