#include "tests/support/Sandbox.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <vector>

namespace fenrow::test {

namespace {

// Paths are UTF-8, as in the program; a plain std::string would be read in
// the ANSI code page on Windows.
std::filesystem::path PathOf(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

Sandbox::Sandbox()
{
    // create_directory reports whether it made the folder, so a name that is
    // taken already is simply drawn again.
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "fenrow-test-%016llx", static_cast<unsigned long long>(random()));
        std::error_code error;
        if (std::filesystem::create_directory(base / name, error)) {
            m_path = Utf8Of(base / name);
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder in " + base.string());
}

Sandbox::~Sandbox()
{
    std::error_code ignored;
    std::filesystem::remove_all(PathOf(m_path), ignored);
}

std::string Sandbox::File(std::string_view name) const
{
    return m_path + "/" + std::string(name);
}

std::string Sandbox::ReadFile(const std::string& path)
{
    std::ifstream in(PathOf(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Sandbox::WriteFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

bool Sandbox::Exists(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::exists(PathOf(path), ignored);
}

}  // namespace fenrow::test
