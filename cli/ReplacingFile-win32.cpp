#include "cli/ReplacingFile.h"

#include "core/platform/WideText.h"

#include <windows.h>

namespace {

std::string FolderOf(const std::string& path)
{
    const auto separator = path.find_last_of("\\/");
    if (separator == std::string::npos)
        return ".";
    return separator == 0 ? path.substr(0, 1) : path.substr(0, separator);
}

std::string Reason(const std::string& what, DWORD error)
{
    return what + ": " + fenrow::platform::SystemErrorText(error);
}

bool WriteWhole(const std::string& path, const std::string& text)
{
    const HANDLE file = ::CreateFileW(fenrow::platform::ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size() && ::FlushFileBuffers(file);
    const DWORD error = ::GetLastError();
    ::CloseHandle(file);
    ::SetLastError(error);
    return ok;
}

}  // namespace

ReplacingFile::~ReplacingFile()
{
    Discard();
}

bool ReplacingFile::Prepare(std::string& error)
{
    // GetTempFileNameW creates the file under a name no other file has.
    wchar_t name[MAX_PATH + 1] = {};
    if (::GetTempFileNameW(fenrow::platform::ToWide(FolderOf(m_path)).c_str(), L"fnr", 0, name) == 0) {
        error = Reason("cannot create a file next to " + m_path, ::GetLastError());
        return false;
    }
    m_tempPath = fenrow::platform::FromWide(name);
    return true;
}

bool ReplacingFile::Commit(const std::string& text, std::string& error)
{
    if (m_tempPath.empty()) {
        error = "cannot write " + m_path + ": not prepared";
        return false;
    }
    if (!WriteWhole(m_tempPath, text)) {
        error = Reason("cannot write " + m_tempPath, ::GetLastError());
        Discard();
        return false;
    }
    if (!::MoveFileExW(fenrow::platform::ToWide(m_tempPath).c_str(), fenrow::platform::ToWide(m_path).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = Reason("cannot replace " + m_path, ::GetLastError());
        Discard();
        return false;
    }
    m_tempPath.clear();
    return true;
}

void ReplacingFile::RemoveTarget(std::string& error)
{
    if (!::DeleteFileW(fenrow::platform::ToWide(m_path).c_str())) {
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
            error += "; " + Reason("cannot remove " + m_path, code);
    }
}

void ReplacingFile::Discard()
{
    if (!m_tempPath.empty())
        ::DeleteFileW(fenrow::platform::ToWide(m_tempPath).c_str());
    m_tempPath.clear();
}
