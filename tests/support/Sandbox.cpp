#include "tests/support/Sandbox.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <stdlib.h>
#include <vector>

namespace fenrow::test {

CSandbox::CSandbox()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "fenrow-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("cannot create a temporary folder from " + pattern);
    m_strPath = buffer.data();
}

CSandbox::~CSandbox()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_strPath, ignored);
}

std::string CSandbox::File(std::string_view name) const
{
    return m_strPath + "/" + std::string(name);
}

std::string CSandbox::ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CSandbox::WriteFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

bool CSandbox::Exists(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

}  // namespace fenrow::test
