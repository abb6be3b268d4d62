/*
 * A 20 ms timer calls Poll, which looks at the application's active modal widget. Each visible
 * widget not seen before is recorded as a SeenBox. On a zero-delay single shot it is then handed
 * to the oldest queued handler, or rejected or closed when the queue is empty. AnswerMessageBox,
 * AnswerFileDialog and CancelFileDialog queue their handlers through Answer, in the order the
 * widgets are expected to appear. Clear drops the queue and the record, but not the list of
 * widgets already handled.
 */
#include "tests/gui/ModalAnswerer.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

CModalAnswerer::CModalAnswerer()
{
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &CModalAnswerer::Poll);
    m_timer.start();
}

CModalAnswerer::~CModalAnswerer() = default;

void CModalAnswerer::AnswerMessageBox(QMessageBox::StandardButton button)
{
    Answer([button](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        // A widget that is not a message box, or that lacks the asked-for button, is closed so the
        // test can go on.
        if (!box || !box->button(button)) {
            widget->close();
            return;
        }
        box->button(button)->click();
    });
}

void CModalAnswerer::AnswerFileDialog(const QString& path)
{
    Answer([path](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        auto* nameEdit = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!nameEdit) {
            widget->close();
            return;
        }
        nameEdit->setText(path);
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, as Return would
    });
}

void CModalAnswerer::CancelFileDialog()
{
    Answer([](QWidget* widget) {
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            dialog->reject();
        else
            widget->close();
    });
}

void CModalAnswerer::Answer(std::function<void(QWidget*)> handler)
{
    m_handlers.push_back(std::move(handler));
}

int CModalAnswerer::UnexpectedCount() const
{
    int count = 0;
    for (const SeenBox& box : m_seen)
        count += box.scripted ? 0 : 1;
    return count;
}

void CModalAnswerer::Clear()
{
    m_handlers.clear();
    m_seen.clear();
}

void CModalAnswerer::Poll()
{
    QWidget* widget = QApplication::activeModalWidget();
    if (!widget || !widget->isVisible())
        return;
    // m_handled holds guarded pointers, so a widget that stays open over several polls is handled
    // once; an entry whose widget was destroyed turns null and matches nothing.
    for (const QPointer<QWidget>& handled : m_handled) {
        if (handled == widget)
            return;
    }
    m_handled.append(widget);

    SeenBox seen;
    seen.className = QString::fromLatin1(widget->metaObject()->className());
    seen.objectName = widget->objectName();
    seen.title = widget->windowTitle();
    if (QWidget* owner = widget->parentWidget())
        seen.ownerObjectName = owner->window()->objectName();
    if (auto* box = qobject_cast<QMessageBox*>(widget)) {
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        if (QPushButton* def = box->defaultButton())
            seen.defaultButton = box->standardButton(def);
    }

    // The handler may open a nested modal widget; run it after this poll.
    if (m_handlers.empty()) {
        seen.scripted = false;
        m_seen.append(seen);
        // Deferred with the widget as context, so the reject runs after Poll returns and is
        // dropped if the widget is destroyed first.
        QTimer::singleShot(0, widget, [widget] {
            if (auto* dialog = qobject_cast<QDialog*>(widget))
                dialog->reject();
            else
                widget->close();
        });
        return;
    }
    m_seen.append(seen);
    std::function<void(QWidget*)> handler = std::move(m_handlers.front());
    m_handlers.pop_front();
    QPointer<QWidget> guarded(widget);
    QTimer::singleShot(0, widget, [handler, guarded] {
        if (guarded)
            handler(guarded);
    });
}
