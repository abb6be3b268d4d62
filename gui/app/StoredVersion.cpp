#include "gui/app/StoredVersion.h"

#include <QSettings>
#include <QVariant>

#include <memory>

namespace {

constexpr char kValueName[] = "Version";
// The registry's value buffer held 256 bytes including the terminating NUL.
constexpr qsizetype kMaxVersionBytes = 255;

#ifdef _WIN32
std::unique_ptr<QSettings> OpenSettings()
{
    return std::make_unique<QSettings>(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Tesmara\\Oculane\\DUVozodazEvar\\Fenrowtool\\Parameter"),
        QSettings::NativeFormat);
}
#else
std::unique_ptr<QSettings> OpenSettings()
{
    auto settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tesmara"),
                                                QStringLiteral("Fenrowtool"));
    settings->beginGroup(QStringLiteral("Software/Tesmara/Oculane/DUVozodazEvar/Fenrowtool/Parameter"));
    return settings;
}
#endif

}  // namespace

QString ReadStoredVersion()
{
    const std::unique_ptr<QSettings> settings = OpenSettings();
    if (settings->status() != QSettings::NoError)
        return {};
    const QVariant value = settings->value(QLatin1String(kValueName));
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
    settings->setValue(QLatin1String(kValueName), version);
    settings->sync();
    return settings->status() == QSettings::NoError;
}
