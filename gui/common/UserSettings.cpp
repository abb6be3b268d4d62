/*
 * Opens the settings at one fixed key: the registry on Windows, elsewhere an INI group named by
 * the same path with slashes.
 */
#include "gui/common/UserSettings.h"

#include <QSettings>

QString SettingsIniGroup()
{
    return QString::fromLatin1(kSettingsKeyPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

#ifdef _WIN32
std::unique_ptr<QSettings> OpenUserSettings()
{
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\") + QLatin1String(kSettingsKeyPath),
                                       QSettings::NativeFormat);
}
#else
std::unique_ptr<QSettings> OpenUserSettings()
{
    auto settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tesmara"),
                                                QStringLiteral("Fenrowtool"));
    // The group stays open, so later names resolve under the key.
    settings->beginGroup(SettingsIniGroup());
    return settings;
}
#endif
