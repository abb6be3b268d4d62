#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>

// Answers the modal boxes and dialogs a test provokes. A timer polls
// QApplication::activeModalWidget(); each new modal widget is handed to the
// next scripted answer and what it showed is recorded. A modal widget that no
// answer was scripted for is recorded as unexpected and rejected, so that a
// failing test never hangs.
class CModalAnswerer : public QObject
{
    Q_OBJECT

public:
    struct SeenBox
    {
        QString className;
        QString objectName;
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QString ownerObjectName;  // the parent window's object name
        bool scripted = true;
    };

    CModalAnswerer();
    ~CModalAnswerer() override;

    // Clicks this button of the next message box.
    void AnswerMessageBox(QMessageBox::StandardButton button);
    // Types the path into the next file dialog's name field and presses
    // Return (the way a user picks a file in Qt's own dialog).
    void AnswerFileDialog(const QString& path);
    void CancelFileDialog();
    // Any other handling of the next modal widget.
    void Answer(std::function<void(QWidget*)> handler);

    const QList<SeenBox>& Seen() const { return m_seen; }
    int Pending() const { return static_cast<int>(m_handlers.size()); }
    int UnexpectedCount() const;
    void Clear();

private:
    void Poll();

    QTimer m_timer;
    std::deque<std::function<void(QWidget*)>> m_handlers;
    QList<QPointer<QWidget>> m_handled;
    QList<SeenBox> m_seen;
};
