#pragma once

#include <QString>

#include <string_view>

class StringTable;

// The string table of the interface language, for the window thread.
// Start-up picks it (the user's language, or a satellite file's table); until
// then it is the built-in table of the environment's language.
const StringTable& UiStrings();
void SetUiStrings(const StringTable& table);

// The user's interface language from Qt's view of the system locale, reduced
// to the seven carried languages; English when none of them is asked for.
int UiLanguageFromSystemLocale();

// Texts of the string table as QString (the tables are UTF-8).
QString Tr(int id);
QString Tr(std::string_view key);
QString FromBytes(const std::string& bytes);
std::string ToBytes(const QString& text);
