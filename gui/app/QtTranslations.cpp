/*
 * Maps the program's seven language identifiers to Qt's catalogue suffixes. At most one Qt
 * translator is installed at a time, looked up first among the built-in resources and then in Qt's
 * translations folder.
 */
#include "gui/app/QtTranslations.h"

#include "core/platform/Platform.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace fp = fenrow::platform;

QString QtCatalogueSuffix(int languageId)
{
    switch (languageId) {
    case fp::kLangGerman:
        return QStringLiteral("de");
    case fp::kLangEnglish:
        return QStringLiteral("en");
    case fp::kLangFrench:
        return QStringLiteral("fr");
    case fp::kLangItalian:
        return QStringLiteral("it");
    case fp::kLangJapanese:
        return QStringLiteral("ja");
    case fp::kLangChinese:
        return QStringLiteral("zh_CN");
    case fp::kLangSpanish:
        return QStringLiteral("es");
    default:
        return QString();
    }
}

bool InstallQtTranslations(int languageId)
{
    // One translator for the whole program, replaced when the language changes.
    static QTranslator* s_translator = nullptr;
    // The old translator goes before the new one is looked up. So a language without a catalogue,
    // English included, or a failed load leaves Qt's English texts rather than the previous
    // language.
    if (s_translator) {
        QCoreApplication::removeTranslator(s_translator);
        delete s_translator;
        s_translator = nullptr;
    }
    const QString suffix = QtCatalogueSuffix(languageId);
    if (suffix.isEmpty())
        return false;
    auto translator = new QTranslator;
    // A static Qt's catalogues are built into the program; a shared Qt's lie
    // in its translations folder.
    const QString name = QStringLiteral("qtbase_") + suffix;
    // The built-in resource path is tried first, so a catalogue compiled into the program wins
    // over one in an installed Qt.
    if (!translator->load(name, QStringLiteral(":/qt/translations")) &&
        !translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    // The translator is owned through s_translator and deleted by the next call.
    QCoreApplication::installTranslator(translator);
    s_translator = translator;
    return true;
}
