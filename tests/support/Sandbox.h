#pragma once

#include <string>
#include <string_view>

namespace fenrow::test {

// A fresh folder under the system's temporary folder for one test, removed
// with everything in it when the object goes.
class Sandbox
{
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::string& Path() const { return m_path; }
    // Path() + "/" + name; nothing is created.
    std::string File(std::string_view name) const;

    // Paths are UTF-8 here as in the program, on Windows too.
    // Whole-file helpers for checking what a test wrote. ReadFile gives an
    // empty text for a missing file; use Exists to tell the two apart.
    static std::string ReadFile(const std::string& path);
    static void WriteFile(const std::string& path, std::string_view bytes);
    static bool Exists(const std::string& path);

private:
    std::string m_path;
};

}  // namespace fenrow::test
