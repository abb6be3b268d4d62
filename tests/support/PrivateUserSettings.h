#pragma once

#include <QString>

namespace fenrow::test {

// The user's settings for one test case, apart from every other case and
// from the machine's own: what QSettings writes in the user scope, the
// stored version included, lands here and goes with the object.
// Linux: INI files under the given folder. Windows: a private registry key
// that stands in for HKEY_CURRENT_USER in this process (child processes
// still see the real one), deleted at the end.
// One at a time per process; made and ended on the test's thread.
class PrivateUserSettings
{
public:
    explicit PrivateUserSettings(const QString& folder);
    ~PrivateUserSettings();
    PrivateUserSettings(const PrivateUserSettings&) = delete;
    PrivateUserSettings& operator=(const PrivateUserSettings&) = delete;

    // From now on nothing can be written to the user's settings, as when
    // the folder or key is not the user's to change (on Windows nothing can
    // be read either).
    // False when that could not be arranged.
    [[nodiscard]] bool MakeUnwritable();

private:
    QString m_folder;
    // Windows: the private key (HKEY), open while it stands in.
    void* m_key = nullptr;
    // Windows: what stands in once the settings are unwritable (HANDLE).
    void* m_unwritable = nullptr;
    QString m_subkey;
};

}  // namespace fenrow::test
