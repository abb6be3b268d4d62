#include "gui/common/WarningBox.h"

#include <QMessageBox>

void ShowWarningBox(QWidget* owner, const QString& caption, const QString& text, const QString& objectName)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, owner);
    box.setObjectName(objectName);
    box.exec();
}

bool AskWarningQuestion(QWidget* owner, const QString& caption, const QString& text, const QString& objectName)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No, owner);
    box.setObjectName(objectName);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
