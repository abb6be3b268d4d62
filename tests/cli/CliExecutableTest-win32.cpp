// Windows: what Explorer and the loader read from fenrowtool-cli.exe, its
// version resource and its manifest.

#include "tests/cli/CliExecutable-win32.h"

#include "core/platform/WideText.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

using fenrow::platform::FromWide;

// Only the 040904b0 string table is searched. A resource whose strings sit under another language
// and code page gives an empty string, and so does a missing or empty key.
std::string VersionValue(const std::vector<char>& info, const wchar_t* name)
{
    void* value = nullptr;
    UINT length = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    if (!::VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0)
        return {};
    // The length from VerQueryValueW counts the terminating null, so length - 1 drops it. The
    // length == 0 check above keeps this from wrapping around.
    return FromWide(std::wstring(static_cast<const wchar_t*>(value), length - 1));
}

TEST(CliExecutable, CarriesTheLinuxBuildsVersion)
{
    const std::wstring path = clitest::CliExecutablePath();
    // A size of 0 means the file has no version resource or cannot be read. The test stops there.
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), nullptr);
    ASSERT_NE(size, 0u) << "no version resource";
    std::vector<char> info(size);
    ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
    EXPECT_EQ(VersionValue(info, L"FileVersion"), FENROW_VERSION_TEXT);
    EXPECT_EQ(VersionValue(info, L"ProductVersion"), FENROW_VERSION_TEXT);
    EXPECT_EQ(VersionValue(info, L"OriginalFilename"), "fenrowtool-cli.exe");
}

TEST(CliExecutable, ManifestAsksForLongPathsAndKeepsTheAnsiCodePage)
{
    const HMODULE exe = ::LoadLibraryExW(clitest::CliExecutablePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(exe, nullptr);
    // Type 24 is RT_MANIFEST, and ID 1 is the manifest the loader reads for an executable.
    const HRSRC found = ::FindResourceW(exe, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    std::string manifest;
    if (found) {
        const HGLOBAL loaded = ::LoadResource(exe, found);
        // The bytes are copied before FreeLibrary, because the locked pointer points into the
        // mapped module and is no longer valid after it is freed.
        manifest.assign(static_cast<const char*>(::LockResource(loaded)), ::SizeofResource(exe, found));
    }
    ::FreeLibrary(exe);
    ASSERT_FALSE(manifest.empty()) << "no manifest";
    EXPECT_NE(manifest.find("<longPathAware"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("asInvoker"), std::string::npos) << manifest;
    // The log file is written in the system's ANSI code page; a UTF-8
    // active code page would change it under its readers.
    EXPECT_EQ(manifest.find("<activeCodePage"), std::string::npos) << manifest;
}

}  // namespace
