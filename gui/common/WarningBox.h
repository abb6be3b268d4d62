#pragma once

#include <QString>

class QWidget;

// The program's message boxes: a warning icon, the given caption and text,
// owned by owner (none for a box shown before any window). The object name
// lets tests tell the boxes apart. Window thread only.

// OK only. informativeText, when given, is a second paragraph below text:
// where the problem is, in detail the message's own text leaves out.
void ShowWarningBox(QWidget* owner, const QString& caption, const QString& text, const QString& objectName,
                    const QString& informativeText = QString());

// Yes and No, No being the default so Enter does not confirm by accident.
// True when the user answered Yes.
[[nodiscard]] bool AskWarningQuestion(QWidget* owner, const QString& caption, const QString& text,
                                      const QString& objectName);
