/*
 * Keeps a pointer to the window thread's string table, picked from the system locale at first use
 * until SetUiStrings replaces it; Tr reads texts from it as UTF-8 and turns them into QString.
 */
#include "gui/common/UiStrings.h"

#include "core/platform/Platform.h"
#include "core/res/StringTable.h"
#include "gui/common/WindowThread.h"

#include <QLocale>
#include <QStringList>

namespace {

const StringTable* g_uiStrings = nullptr;

}  // namespace

const StringTable& UiStrings()
{
    Q_ASSERT(IsWindowThread());
    if (!g_uiStrings)
        g_uiStrings = &StringTable::ForLanguage(UiLanguageFromSystemLocale());
    return *g_uiStrings;
}

void SetUiStrings(const StringTable& table)
{
    Q_ASSERT(IsWindowThread());
    // Only the address is kept; the table must outlive its use.
    g_uiStrings = &table;
}

int UiLanguageFromSystemLocale()
{
    const QStringList languages = QLocale::system().uiLanguages();
    // The first language, in the user's order of preference, that the platform maps to a nonzero
    // id wins.
    for (const QString& name : languages) {
        if (const int id = fenrow::platform::LanguageFromLocaleName(name.toStdString()))
            return id;
    }
    return fenrow::platform::kLangEnglish;
}

QString Tr(int id)
{
    return FromBytes(UiStrings().Get(id));
}

QString Tr(std::string_view key)
{
    return FromBytes(UiStrings().Get(key));
}

QString FromBytes(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToBytes(const QString& text)
{
    return text.toUtf8().toStdString();
}
