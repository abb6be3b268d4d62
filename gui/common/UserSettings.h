#pragma once

#include <QString>

#include <memory>

class QSettings;

// The user's settings of the program, all under one key. Windows: the
// registry key HKEY_CURRENT_USER\kSettingsKeyPath. Elsewhere: the same key
// path in an INI file in the user's configuration folder (QSettings' user
// scope, organisation "Tesmara", file "Fenrowtool"). The values kept there:
// the stored version (gui/app/StoredVersion.h) and the cameras at once
// (gui/main/CamerasAtOnce.h).

// The key path as the registry writes it. Earlier versions kept the setting
// there, so it never changes.
inline constexpr char kSettingsKeyPath[] = "Software\\Tesmara\\Oculane\\DUVozodazEvar\\Fenrowtool\\Parameter";

// kSettingsKeyPath as QSettings names a group of an INI file: "/" between the
// parts.
QString SettingsIniGroup();

// The settings opened at the key; its values are read and written by name.
// Any thread, one object per thread.
std::unique_ptr<QSettings> OpenUserSettings();
