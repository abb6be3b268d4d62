#pragma once

#include <QString>

// The program version the user last accepted the agreement for: the only
// setting the program keeps. Windows: the registry value kStoredVersionValue
// under HKEY_CURRENT_USER\kSettingsKeyPath. Elsewhere: the same key path in
// an INI file in the user's configuration folder (QSettings' user scope,
// organisation "Tesmara", file "Fenrowtool").

// The key path as the registry writes it. Earlier versions kept the setting
// there, so it never changes.
inline constexpr char kSettingsKeyPath[] = "Software\\Tesmara\\Oculane\\DUVozodazEvar\\Fenrowtool\\Parameter";
inline constexpr char kStoredVersionValue[] = "Version";

// kSettingsKeyPath as QSettings names a group of an INI file: "/" between the
// parts.
QString SettingsIniGroup();

// The stored text; empty when nothing is stored or it cannot be read, is not
// a text, or is longer than 255 bytes.
QString ReadStoredVersion();

// Stores the text, creating the key when needed; true when it was written.
[[nodiscard]] bool WriteStoredVersion(const QString& version);
