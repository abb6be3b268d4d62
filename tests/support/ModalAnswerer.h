#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace fenrow::test {

// Answers the modal boxes and dialogs a test provokes with exec(). A timer
// polls QApplication::activeModalWidget(); each new modal widget is recorded
// and handed to the next scripted answer. A widget no answer was scripted for
// goes to the fallback handler, or without one is recorded as unexpected and
// rejected, so a failing test never hangs. A widget still open long after it
// was answered is rejected too. Window thread only.
class ModalAnswerer : public QObject
{
public:
    using Handler = std::function<void(QWidget*)>;

    // What a modal widget showed when it came up.
    struct SeenBox
    {
        QString className;
        QString objectName;
        QString title;
        QString text;
        QString informativeText;  // a message box's second paragraph
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QWidget* owner = nullptr;  // the parent widget, to compare only
        QString ownerObjectName;   // the parent window's object name
        bool scripted = true;
    };

    // The box a scripted answer went to; empty until that answer has run.
    class Answered
    {
    public:
        bool Done() const { return m_box->has_value(); }
        // The box that was answered; an empty SeenBox before that.
        const SeenBox& Box() const
        {
            static const SeenBox none;
            return Done() ? **m_box : none;
        }
        const SeenBox* operator->() const { return &Box(); }

    private:
        friend class ModalAnswerer;
        std::shared_ptr<std::optional<SeenBox>> m_box = std::make_shared<std::optional<SeenBox>>();
    };

    ModalAnswerer();
    // Every widget that no answer was scripted for goes to fallback.
    explicit ModalAnswerer(Handler fallback);
    ~ModalAnswerer() override;

    // Clicks this button of the next message box.
    Answered AnswerMessageBox(QMessageBox::StandardButton button);
    // Types the path into the next file dialog's name field and accepts it
    // (the way a user picks a file in Qt's own dialog).
    Answered AnswerFileDialog(const QString& path);
    Answered CancelFileDialog();
    // Any other handling of the next modal widget.
    Answered Answer(Handler handler);

    const QList<SeenBox>& Seen() const { return m_seen; }
    QStringList SeenObjectNames() const;
    int Pending() const { return static_cast<int>(m_steps.size()); }
    int UnexpectedCount() const;
    // Forgets what was seen and the answers not used yet.
    void Clear();

private:
    struct Step
    {
        Handler handler;
        Answered answered;
    };

    void Poll();

    QTimer m_timer;
    Handler m_fallback;
    std::deque<Step> m_steps;
    QList<QPointer<QWidget>> m_handled;
    QList<SeenBox> m_seen;
    QPointer<QWidget> m_last;
    int m_ticksOpen = 0;
};

}  // namespace fenrow::test
