#pragma once

#include "core/res/StringTable.h"

#include <QIcon>
#include <QString>

#include <optional>

// A satellite resource file replaces the program's own interface texts, and
// optionally its icon, for one language. It lies beside the executable and
// is named "mures" followed by the language identifier in lower-case
// hexadecimal ("mures409" for 1033, "muresc0a" for 3082). Its format is the
// string-table text format (see res/StringTable.h); an optional entry
// "satellite.icon" holds a PNG image in base64. The file format is described
// in docs/satellite-resources.md.
struct SatelliteResources
{
    StringTable strings;
    QIcon icon;  // null when the file carries none
};

QString SatelliteFileName(int languageId);

// Reads the satellite file of a language from a folder. nullopt when there
// is none or it is unusable: unreadable, too large, malformed, missing any
// text the program's own English table has, or with an icon that is not a
// PNG image. A satellite is used whole or not at all, so that a broken file
// never leaves windows with empty texts.
std::optional<SatelliteResources> LoadSatellite(const QString& directory, int languageId);
