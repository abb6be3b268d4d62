/*
 * Test fixture for opening camera files. Write stores the given bytes in a named file inside the
 * test's Sandbox and returns its path.
 */
#pragma once

#include "core/list/CameraFile.h"
#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// A private folder per test, removed afterwards.
class CameraFileOpenTest : public testing::Test
{
protected:
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = m_sandbox.File(name);
        fenrow::test::Sandbox::WriteFile(path, bytes);
        return path;
    }

    fenrow::test::Sandbox m_sandbox;
    // Built from m_sandbox, which therefore must stay declared above it, because members are
    // constructed in declaration order.
    const std::filesystem::path m_folder{m_sandbox.Path()};
};
