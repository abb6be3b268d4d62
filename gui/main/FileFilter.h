#pragma once

#include <QString>

// Turns a filter of the string table, "<description>|<patterns>|...||", into
// the form of Qt's file dialogs, "<description> (<patterns>);;...". Patterns
// separated by ";" become separated by blanks. A description that already
// ends with its patterns in parentheses is kept as it is.
QString ToQtFileFilter(const QString& tableFilter);
