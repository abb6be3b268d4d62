/*
 * Finds and checks the satellite file of a language. The name is "mures" plus the identifier in
 * hexadecimal, and the size is capped at 4 MiB. The text is parsed as a string table and must hold
 * every key of the built-in English table. An optional base64 PNG entry becomes the icon. Any
 * failed step gives nullopt.
 */
#include "gui/app/Satellite.h"

#include "core/platform/Platform.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>

namespace {

constexpr char kIconKey[] = "satellite.icon";
// Far above any real table with an icon; keeps a stray large file from being
// read into memory at every start.
constexpr qint64 kMaxSatelliteBytes = 4 * 1024 * 1024;

}  // namespace

QString SatelliteFileName(int languageId)
{
    // The value is cast to unsigned before formatting; for example 2052 gives "mures804".
    return QStringLiteral("mures") + QString::number(static_cast<unsigned>(languageId), 16);
}

std::optional<SatelliteResources> LoadSatellite(const QString& directory, int languageId)
{
    // Zero and negative identifiers never name a file.
    if (languageId <= 0)
        return std::nullopt;
    QFile file(QDir(directory).filePath(SatelliteFileName(languageId)));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSatelliteBytes)
        return std::nullopt;
    // One byte beyond the cap is requested, so a file that grew after the size check is still
    // refused.
    const QByteArray bytes = file.read(kMaxSatelliteBytes + 1);
    if (bytes.size() > kMaxSatelliteBytes)
        return std::nullopt;

    std::optional<StringTable> table =
        StringTable::Parse(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), languageId);
    if (!table)
        return std::nullopt;
    // Only the presence of keys is checked, against the English table; extra keys in the satellite
    // are accepted.
    for (const auto& entry : StringTable::ForLanguage(fenrow::platform::kLangEnglish).Entries()) {
        if (!table->Has(entry.first))
            return std::nullopt;
    }

    SatelliteResources satellite{std::move(*table), QIcon()};
    if (satellite.strings.Has(kIconKey)) {
        const std::string encoded = satellite.strings.Get(kIconKey);
        const auto decoded =
            QByteArray::fromBase64Encoding(QByteArray::fromStdString(encoded), QByteArray::AbortOnBase64DecodingErrors);
        QImage image;
        if (!decoded || !image.loadFromData(*decoded, "PNG"))
            return std::nullopt;
        satellite.icon = QIcon(QPixmap::fromImage(image));
    }
    return satellite;
}
