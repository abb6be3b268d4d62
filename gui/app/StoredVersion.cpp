/*
 * Reads and writes the version of the last accepted agreement in the user's settings, opening a
 * fresh settings object from OpenUserSettings for each call.
 */
#include "gui/app/StoredVersion.h"

#include "gui/common/UserSettings.h"

#include <QSettings>
#include <QVariant>

#include <memory>

namespace {

// The registry's value buffer held 256 bytes including the terminating NUL.
constexpr qsizetype kMaxVersionBytes = 255;

}  // namespace

QString ReadStoredVersion()
{
    const std::unique_ptr<QSettings> settings = OpenUserSettings();
    if (settings->status() != QSettings::NoError)
        return {};
    const QVariant value = settings->value(QLatin1String(kStoredVersionValue));
    if (value.typeId() != QMetaType::QString)
        return {};
    QString text = value.toString();
    // The limit is counted in UTF-8 bytes: 255 ASCII characters pass, but 128 two-byte characters
    // (256 bytes) give an empty text.
    if (text.toUtf8().size() > kMaxVersionBytes)
        return {};
    // Anything after an embedded NUL is dropped.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

bool WriteStoredVersion(const QString& version)
{
    const std::unique_ptr<QSettings> settings = OpenUserSettings();
    settings->setValue(QLatin1String(kStoredVersionValue), version);
    // The sync writes at once, so the status below reflects the write itself.
    settings->sync();
    return settings->status() == QSettings::NoError;
}
