#include "gui/app/StoredVersion.h"

#include <QSettings>
#include <QVariant>

#include <memory>

namespace {

// The registry's value buffer held 256 bytes including the terminating NUL.
constexpr qsizetype kMaxVersionBytes = 255;

#ifdef _WIN32
std::unique_ptr<QSettings> OpenSettings()
{
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\") + QLatin1String(kSettingsKeyPath),
                                       QSettings::NativeFormat);
}
#else
std::unique_ptr<QSettings> OpenSettings()
{
    auto settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tesmara"),
                                                QStringLiteral("Fenrowtool"));
    settings->beginGroup(SettingsIniGroup());
    return settings;
}
#endif

}  // namespace

QString SettingsIniGroup()
{
    return QString::fromLatin1(kSettingsKeyPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString ReadStoredVersion()
{
    const std::unique_ptr<QSettings> settings = OpenSettings();
    if (settings->status() != QSettings::NoError)
        return {};
    const QVariant value = settings->value(QLatin1String(kStoredVersionValue));
    if (value.typeId() != QMetaType::QString)
        return {};
    QString text = value.toString();
    if (text.toUtf8().size() > kMaxVersionBytes)
        return {};
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

bool WriteStoredVersion(const QString& version)
{
    const std::unique_ptr<QSettings> settings = OpenSettings();
    settings->setValue(QLatin1String(kStoredVersionValue), version);
    settings->sync();
    return settings->status() == QSettings::NoError;
}
