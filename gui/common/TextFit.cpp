#include "gui/common/TextFit.h"

#include "gui/common/WindowThread.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

// A caption as drawn: "&&" is one ampersand, a lone "&" only marks the
// mnemonic.
QString DrawnCaption(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

}  // namespace

int MissingTextWidth(const QWidget& control)
{
    Q_ASSERT(IsWindowThread());
    const QFontMetrics metrics = control.fontMetrics();
    if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        return std::max(0, metrics.horizontalAdvance(DrawnCaption(button->text())) - contents.width());
    }
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        if (label->wordWrap() || label->text().isEmpty())
            return 0;
        const int room = label->contentsRect().width() - 2 * label->margin();
        const QRect bounds = metrics.boundingRect(QRect(), Qt::AlignLeft | Qt::AlignTop, label->text());
        return std::max(0, bounds.width() - room);
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(&control)) {
        const int room = group->width() - 2 * metrics.averageCharWidth();
        return std::max(0, metrics.horizontalAdvance(DrawnCaption(group->title())) - room);
    }
    return 0;
}

namespace {

// A label one line high whose font draws taller lines than the template's
// (the fonts of Chinese and Japanese, for instance) grows equally up and
// down, so its text stays where the template centred it.
void GrowLabelToLineHeight(QWidget& control)
{
    const auto* label = qobject_cast<const QLabel*>(&control);
    if (!label || label->wordWrap() || label->text().isEmpty())
        return;
    const QRect bounds = label->fontMetrics().boundingRect(QRect(), Qt::AlignLeft | Qt::AlignTop, label->text());
    const int missing = bounds.height() - (label->contentsRect().height() - 2 * label->margin());
    if (missing <= 0)
        return;
    control.setGeometry(control.geometry().adjusted(0, -(missing / 2), 0, missing - missing / 2));
}

}  // namespace

void GrowLeftToFit(QWidget& control, int leftLimit)
{
    Q_ASSERT(IsWindowThread());
    GrowLabelToLineHeight(control);
    const int missing = MissingTextWidth(control);
    if (missing == 0)
        return;
    QRect rect = control.geometry();
    rect.setLeft(std::max(leftLimit, std::min(rect.left(), rect.left() - missing)));
    control.setGeometry(rect);
}

void GrowRightToFit(QWidget& control, int rightLimit)
{
    Q_ASSERT(IsWindowThread());
    GrowLabelToLineHeight(control);
    const int missing = MissingTextWidth(control);
    if (missing == 0)
        return;
    QRect rect = control.geometry();
    rect.setRight(std::min(rightLimit, std::max(rect.right(), rect.right() + missing)));
    control.setGeometry(rect);
}

void FitRowToTheRight(const std::vector<QWidget*>& row, int leftLimit)
{
    Q_ASSERT(IsWindowThread());
    if (row.empty())
        return;
    // Walk from the right: each control ends where the gap to the one on its
    // right begins, and is as wide as it was or as its text needs.
    int right = row.back()->geometry().right();
    for (std::size_t i = row.size(); i-- > 0;) {
        QWidget& control = *row[i];
        const QRect old = control.geometry();
        const int width = old.width() + MissingTextWidth(control);
        QRect rect(QPoint(right - width + 1, old.top()), QSize(width, old.height()));
        if (rect.left() < leftLimit)
            rect.setLeft(leftLimit);
        control.setGeometry(rect);
        if (i > 0) {
            const int gap = old.left() - row[i - 1]->geometry().right() - 1;
            right = std::min(row[i - 1]->geometry().right(), rect.left() - gap - 1);
        }
    }
}
