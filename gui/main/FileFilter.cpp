/*
 * Splits a table filter on "|", pairs each description with its patterns, and joins the pairs with
 * ";;".
 */
#include "gui/main/FileFilter.h"

#include <QStringList>

QString ToQtFileFilter(const QString& tableFilter)
{
    const QStringList parts = tableFilter.split(QLatin1Char('|'));
    QStringList filters;
    // For example, "Text|*.txt;*.csv||" splits into "Text", "*.txt;*.csv", "" and "". The empty
    // description at index 2 stops the loop, and the result is "Text (*.txt *.csv)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        if (description.isEmpty())
            break;  // the "||" that ends the list
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString suffix = QStringLiteral("(") + patterns + QStringLiteral(")");
        if (description.endsWith(suffix))
            filters.append(description);
        else
            filters.append(description + QStringLiteral(" ") + suffix);
    }
    return filters.join(QStringLiteral(";;"));
}
