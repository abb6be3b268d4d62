#include "cli/ReplacingFile.h"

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
    char* text = nullptr;
    const DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = length != 0 ? std::string(text, length) : "error " + std::to_string(error);
    ::LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
        reason.pop_back();
    return what + ": " + reason;
}

bool WriteWhole(const std::string& path, const std::string& text)
{
    const HANDLE file =
        ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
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
    // GetTempFileNameA creates the file under a name no other file has.
    char name[MAX_PATH + 1] = {};
    if (::GetTempFileNameA(FolderOf(m_path).c_str(), "fnr", 0, name) == 0) {
        error = Reason("cannot create a file next to " + m_path, ::GetLastError());
        return false;
    }
    m_tempPath = name;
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
    if (!::MoveFileExA(m_tempPath.c_str(), m_path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = Reason("cannot replace " + m_path, ::GetLastError());
        Discard();
        return false;
    }
    m_tempPath.clear();
    return true;
}

void ReplacingFile::RemoveTarget(std::string& error)
{
    if (!::DeleteFileA(m_path.c_str())) {
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
            error += "; " + Reason("cannot remove " + m_path, code);
    }
}

void ReplacingFile::Discard()
{
    if (!m_tempPath.empty())
        ::DeleteFileA(m_tempPath.c_str());
    m_tempPath.clear();
}
