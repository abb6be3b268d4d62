/*
 * A 20 ms timer polls QApplication::activeModalWidget. Each new visible modal widget is recorded
 * as a SeenBox and handed to the front queued Step, to the fallback, or to Dismiss. The handler
 * runs through a zero-delay single shot, outside the poll. Answered shares its optional SeenBox
 * with its Step, so the test sees the box once Poll has filled it.
 */
#include "tests/support/ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

namespace fenrow::test {

namespace {

// Polled every 20 ms: quick next to a person, slow next to the code.
constexpr int kPollMs = 20;
// About ten seconds: far beyond any answer, well within a test's timeout.
constexpr int kTicksBeforeReject = 500;

// reject() ends a dialog's exec() with Rejected. A widget that is not a QDialog can only be
// closed.
void Dismiss(QWidget* widget)
{
    if (auto* dialog = qobject_cast<QDialog*>(widget))
        dialog->reject();
    else
        widget->close();
}

// Message-box fields are filled only for a QMessageBox. Other widgets keep the SeenBox defaults,
// such as NoIcon and NoButton.
ModalAnswerer::SeenBox Describe(QWidget* widget)
{
    ModalAnswerer::SeenBox seen;
    seen.className = QString::fromLatin1(widget->metaObject()->className());
    seen.objectName = widget->objectName();
    seen.title = widget->windowTitle();
    seen.owner = widget->parentWidget();
    if (seen.owner)
        seen.ownerObjectName = seen.owner->window()->objectName();
    if (auto* box = qobject_cast<QMessageBox*>(widget)) {
        seen.text = box->text();
        seen.informativeText = box->informativeText();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        if (QPushButton* defaultButton = box->defaultButton())
            seen.defaultButton = box->standardButton(defaultButton);
    }
    return seen;
}

}  // namespace

ModalAnswerer::ModalAnswerer() : ModalAnswerer(Handler()) {}

ModalAnswerer::ModalAnswerer(Handler fallback) : m_fallback(std::move(fallback))
{
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::Poll);
    m_timer.start();
}

ModalAnswerer::~ModalAnswerer() = default;

ModalAnswerer::Answered ModalAnswerer::AnswerMessageBox(QMessageBox::StandardButton button)
{
    // A widget that is not a message box, or that lacks the button, is closed instead, so its
    // exec() still returns.
    return Answer([button](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box || !box->button(button)) {
            widget->close();
            return;
        }
        box->button(button)->click();
    });
}

ModalAnswerer::Answered ModalAnswerer::AnswerFileDialog(const QString& path)
{
    return Answer([path](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        // Without a QFileDialog holding a child named fileNameEdit, the widget is closed rather
        // than left waiting.
        auto* nameEdit = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!nameEdit) {
            widget->close();
            return;
        }
        nameEdit->setText(path);
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, as Return would
    });
}

ModalAnswerer::Answered ModalAnswerer::CancelFileDialog()
{
    return Answer(&Dismiss);
}

ModalAnswerer::Answered ModalAnswerer::Answer(Handler handler)
{
    Step step{std::move(handler), Answered()};
    // The copy shares m_box with the queued step, so Poll's write through step.answered shows up
    // in the object returned here.
    Answered answered = step.answered;
    m_steps.push_back(std::move(step));
    return answered;
}

QStringList ModalAnswerer::SeenObjectNames() const
{
    QStringList names;
    for (const SeenBox& box : m_seen)
        names << box.objectName;
    return names;
}

int ModalAnswerer::UnexpectedCount() const
{
    int count = 0;
    for (const SeenBox& box : m_seen)
        count += box.scripted ? 0 : 1;
    return count;
}

void ModalAnswerer::Clear()
{
    // m_handled is kept, so widgets that were already answered are not answered again.
    m_steps.clear();
    m_seen.clear();
}

void ModalAnswerer::Poll()
{
    QWidget* widget = QApplication::activeModalWidget();
    if (!widget || !widget->isVisible())
        return;
    // m_handled holds QPointers, which turn null when their widget is destroyed, so a new widget
    // at the same address is not taken for it.
    if (m_handled.contains(widget)) {
        // A handler that left its widget open must not hang the test.
        if (widget == m_last && ++m_ticksOpen == kTicksBeforeReject)
            Dismiss(widget);
        return;
    }
    m_handled.append(widget);
    m_last = widget;
    // The count restarts for each new widget, giving it the full 500 ticks of about ten seconds.
    m_ticksOpen = 0;

    SeenBox seen = Describe(widget);
    Handler handler;
    if (!m_steps.empty()) {
        // Steps are used strictly in order, one for each new modal widget whatever its kind.
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        *step.answered.m_box = seen;
        handler = std::move(step.handler);
    } else if (m_fallback) {
        handler = m_fallback;
    } else {
        // Only this branch marks a box unscripted, so UnexpectedCount does not count boxes the
        // fallback handled.
        seen.scripted = false;
        handler = &Dismiss;
    }
    m_seen.append(seen);

    // The handler may open a nested modal widget; run it after this poll.
    QPointer<QWidget> guarded(widget);
    // guarded skips the handler if the widget is gone before the single shot fires.
    QTimer::singleShot(0, widget, [handler = std::move(handler), guarded] {
        if (guarded)
            handler(guarded);
    });
}

}  // namespace fenrow::test
