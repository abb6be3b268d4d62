/*
 * Shows modal warning boxes and waits in exec until the user closes them; the object name is set
 * before showing, so tests can find the box while it is open.
 */
#include "gui/common/WarningBox.h"

#include "gui/common/WindowThread.h"

#include <QMessageBox>

void ShowWarningBox(QWidget* owner, const QString& caption, const QString& text, const QString& objectName,
                    const QString& informativeText)
{
    Q_ASSERT(IsWindowThread());
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, owner);
    box.setObjectName(objectName);
    box.setInformativeText(informativeText);
    box.exec();
}

bool AskWarningQuestion(QWidget* owner, const QString& caption, const QString& text, const QString& objectName)
{
    Q_ASSERT(IsWindowThread());
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No, owner);
    box.setObjectName(objectName);
    box.setDefaultButton(QMessageBox::No);
    // Any answer but the Yes button returns false.
    return box.exec() == QMessageBox::Yes;
}
