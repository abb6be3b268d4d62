#include "cli/ConsoleStream.h"
#include "core/platform/WideText.h"

#include <windows.h>

#include <shellapi.h>

#include <iostream>

namespace {

void WriteToHandle(HANDLE handle, std::string_view utf8)
{
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode)) {
        // A console: UTF-16, whatever its code page, so that every language
        // shows with the console's font.
        const std::wstring wide = fenrow::platform::ToWide(utf8);
        DWORD written = 0;
        (void)::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    // A pipe or file: the UTF-8 bytes, as on Linux.
    DWORD written = 0;
    (void)::WriteFile(handle, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

}  // namespace

void UseLineStreamsForStandardOutput()
{
    // Never freed: the runtime flushes std::cout and std::cerr at exit,
    // after every static object of ours is gone.
    std::cout.rdbuf(
        new LineStreamBuf([](std::string_view text) { WriteToHandle(::GetStdHandle(STD_OUTPUT_HANDLE), text); }));
    std::cerr.rdbuf(
        new LineStreamBuf([](std::string_view text) { WriteToHandle(::GetStdHandle(STD_ERROR_HANDLE), text); }));
}

std::vector<std::string> CommandLineArguments()
{
    // The wide command line: main's narrow argv holds the arguments in the
    // ANSI code page, where a folder name outside it is already lost.
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(fenrow::platform::FromWide(wide[i]));
    ::LocalFree(wide);
    return arguments;
}
