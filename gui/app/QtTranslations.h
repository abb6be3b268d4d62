#pragma once

#include <QString>

// Loads Qt's own catalogue (qtbase_<language>.qm) for one of the seven
// interface languages and installs it in the application, so that standard
// buttons such as Yes, No, Cancel and the file dialog speak that language.
// Replaces a catalogue installed by an earlier call. False when the
// catalogue is missing (English needs none), which leaves Qt's English texts.
[[nodiscard]] bool InstallQtTranslations(int languageId);

// The catalogue's locale suffix for a language identifier: "de", "ja",
// "zh_CN", ...; empty for an identifier the program does not carry.
QString QtCatalogueSuffix(int languageId);
