#include "tests/support/PrivateUserSettings.h"

#include <windows.h>

namespace fenrow::test {

namespace {

// Leaves HKEY_CURRENT_USER to a key of the test's; nullptr puts the real
// one back.
bool StandIn(HKEY key)
{
    return RegOverridePredefKey(HKEY_CURRENT_USER, key) == ERROR_SUCCESS;
}

}  // namespace

PrivateUserSettings::PrivateUserSettings(const QString& folder) : m_folder(folder)
{
    // Unique in the process and among processes running side by side.
    static int s_count = 0;
    m_subkey = QStringLiteral("Software\\Tesmara Tests\\%1-%2").arg(GetCurrentProcessId()).arg(++s_count);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t*>(m_subkey.utf16()), 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        if (StandIn(key))
            m_key = key;
        else
            RegCloseKey(key);
    }
}

PrivateUserSettings::~PrivateUserSettings()
{
    if (!m_key)
        return;
    StandIn(nullptr);
    if (m_unwritable)
        CloseHandle(static_cast<HANDLE>(m_unwritable));
    RegCloseKey(static_cast<HKEY>(m_key));
    RegDeleteTreeW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t*>(m_subkey.utf16()));
    RegDeleteKeyW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t*>(m_subkey.utf16()));
    // Fails while another process's case still has its key there.
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Tesmara Tests");
}

bool PrivateUserSettings::MakeUnwritable()
{
    if (!m_key)
        return false;
    // A stand-in that is no registry key at all: every key opened or made
    // below it fails. Wine does not check a key handle's access rights, so
    // a read-only key would not do.
    HANDLE notAKey = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!notAKey)
        return false;
    if (!StandIn(static_cast<HKEY>(notAKey))) {
        CloseHandle(notAKey);
        return false;
    }
    m_unwritable = notAKey;
    return true;
}

}  // namespace fenrow::test
