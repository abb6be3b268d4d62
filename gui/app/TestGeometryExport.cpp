/*
 * Builds a JSON picture of the program's visible windows and open menus. When the environment
 * variable names a file, a repeating timer rewrites that file with the picture.
 * DescribeWindowsAsJson walks the top-level widgets. Ordinary windows go to DescribeWindow, which
 * lists each named, visible child through DescribeWidget, and AddTextMeasure adds the text fields
 * there. Visible menus go to DescribeMenu. Rectangles are in global screen coordinates. The
 * exception is the window frame, which is the window system's frame geometry. All of it reads
 * widgets, so it runs on the window thread.
 */
#include "gui/app/TestGeometryExport.h"

#include "gui/common/WindowThread.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTimer>
#include <QTreeView>

namespace {

constexpr int kExportPeriodMs = 100;

// The test reads these four fields by name: x, y, w and h.
QJsonObject RectObject(const QRect& rect)
{
    return QJsonObject{{QStringLiteral("x"), rect.x()},
                       {QStringLiteral("y"), rect.y()},
                       {QStringLiteral("w"), rect.width()},
                       {QStringLiteral("h"), rect.height()}};
}

QRect GlobalRect(const QWidget& widget)
{
    // Only the top-left corner is mapped; the size stays the widget's own. For example, a 100×28
    // button whose corner lands at (300, 200) gives x=300, y=200, w=100, h=28.
    return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

// A button caption as drawn: "&&" is one ampersand, a lone "&" marks the
// mnemonic and takes no room.
QString VisibleCaption(QString text)
{
    // A doubled ampersand is parked as \x01 so that removing the single markers leaves it. For
    // example, "Save && &Quit" becomes "Save \x01 &Quit", then "Save \x01 Quit", then "Save &
    // Quit".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The room the style leaves a control's text, and the text's own width.
void AddTextMeasure(const QWidget& widget, QJsonObject& entry)
{
    const QFontMetrics metrics = widget.fontMetrics();
    if (const auto* button = qobject_cast<const QPushButton*>(&widget)) {
        const QString caption = VisibleCaption(button->text());
        // The option carries the button's state and its raw text, markers included, so the style
        // sizes the contents as it does when drawing.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // textRoom is the width of the contents area the style leaves inside the button's bevel
        // and margins.
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        entry.insert(QStringLiteral("text"), caption);
        entry.insert(QStringLiteral("textWidth"), metrics.horizontalAdvance(caption));
        entry.insert(QStringLiteral("textRoom"), contents.width());
        entry.insert(QStringLiteral("textHeight"), metrics.height());
        entry.insert(QStringLiteral("textRoomHeight"), contents.height());
        return;
    }
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        // contentsRect already excludes the frame; the label's margin is then removed on all four
        // sides.
        const QRect contents =
            label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        entry.insert(QStringLiteral("text"), label->text());
        if (label->wordWrap()) {
            // Wrapped text always fits its width, so it is judged by height: the height it needs
            // at the label's current width against the label's height. textWidth is then 0.
            const int needed = label->heightForWidth(label->width());
            entry.insert(QStringLiteral("textWidth"), 0);
            entry.insert(QStringLiteral("textRoom"), contents.width());
            entry.insert(QStringLiteral("textHeight"), needed);
            entry.insert(QStringLiteral("textRoomHeight"), label->height());
        } else {
            // An empty rectangle with no wrap flag measures the text as laid out, line breaks
            // included.
            const QRect bounds = metrics.boundingRect(QRect(), Qt::AlignLeft | Qt::AlignTop, label->text());
            entry.insert(QStringLiteral("textWidth"), bounds.width());
            entry.insert(QStringLiteral("textRoom"), contents.width());
            entry.insert(QStringLiteral("textHeight"), bounds.height());
            entry.insert(QStringLiteral("textRoomHeight"), contents.height());
        }
        return;
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(&widget)) {
        entry.insert(QStringLiteral("text"), VisibleCaption(group->title()));
        entry.insert(QStringLiteral("textWidth"), metrics.horizontalAdvance(VisibleCaption(group->title())));
        // The frame's corners and the title's own margins take about two
        // average characters.
        entry.insert(QStringLiteral("textRoom"), group->width() - 2 * metrics.averageCharWidth());
        return;
    }
    // Other buttons, such as check boxes and radio buttons, report only their visible caption,
    // without measures.
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        entry.insert(QStringLiteral("text"), VisibleCaption(button->text()));
    else if (const auto* edit = qobject_cast<const QLineEdit*>(&widget))
        entry.insert(QStringLiteral("text"), edit->echoMode() == QLineEdit::Normal ? edit->text() : QString());
}

// Each column of a list: its width and the width its widest visible cell or
// its header would need to show whole.
QJsonArray DescribeColumns(const QTreeView& list)
{
    QJsonArray columns;
    const QHeaderView* header = list.header();
    for (int column = 0; column < header->count(); ++column) {
        columns.append(QJsonObject{
            {QStringLiteral("width"), header->sectionSize(column)},
            // Public in the base class; the call still reaches the tree view's own.
            {QStringLiteral("cellsNeed"), static_cast<const QAbstractItemView&>(list).sizeHintForColumn(column)},
            {QStringLiteral("headerNeeds"), header->sectionSizeHint(column)},
            {QStringLiteral("header"),
             list.model() ? list.model()->headerData(column, Qt::Horizontal).toString() : QString()},
        });
    }
    return columns;
}

QJsonObject DescribeWidget(const QWidget& widget)
{
    QJsonObject entry{{QStringLiteral("name"), widget.objectName()},
                      {QStringLiteral("class"), QString::fromLatin1(widget.metaObject()->className())},
                      {QStringLiteral("rect"), RectObject(GlobalRect(widget))},
                      {QStringLiteral("enabled"), widget.isEnabled()},
                      {QStringLiteral("focus"), widget.hasFocus()}};
    AddTextMeasure(widget, entry);
    if (const auto* list = qobject_cast<const QTreeView*>(&widget)) {
        // rowCount with no parent counts only top-level rows.
        entry.insert(QStringLiteral("rows"), list->model() ? list->model()->rowCount() : 0);
        entry.insert(QStringLiteral("columns"), DescribeColumns(*list));
        // The viewport is the area below the header, where a test clicks on rows.
        entry.insert(QStringLiteral("viewport"), RectObject(GlobalRect(*list->viewport())));
    }
    return entry;
}

QJsonObject DescribeWindow(const QWidget& window)
{
    QJsonArray widgets;
    for (const QWidget* child : window.findChildren<QWidget*>()) {
        // Children must be visible when the window is shown and have an object name. A child that
        // is a window of its own is left out here and described as its own top-level window.
        if (!child->isVisibleTo(&window) || child->objectName().isEmpty() || child->window() != &window)
            continue;
        widgets.append(DescribeWidget(*child));
    }
    QJsonObject entry{{QStringLiteral("name"), window.objectName()},
                      {QStringLiteral("class"), QString::fromLatin1(window.metaObject()->className())},
                      {QStringLiteral("title"), window.windowTitle()},
                      {QStringLiteral("rect"), RectObject(GlobalRect(window))},
                      {QStringLiteral("frame"), RectObject(window.frameGeometry())},
                      {QStringLiteral("active"), window.isActiveWindow()},
                      {QStringLiteral("enabled"), window.isEnabled()},
                      {QStringLiteral("minimized"), window.isMinimized()},
                      {QStringLiteral("modal"), window.isModal()},
                      {QStringLiteral("widgets"), widgets}};
    if (const QScreen* screen = window.screen())
        entry.insert(QStringLiteral("screen"), RectObject(screen->availableGeometry()));
    return entry;
}

// An open menu with the place of each item, so that a test can point at an
// item as a user does.
QJsonObject DescribeMenu(const QMenu& menu)
{
    QJsonArray items;
    for (QAction* action : menu.actions()) {
        // Separators and hidden items cannot be clicked, so they are skipped.
        if (!action->isVisible() || action->isSeparator())
            continue;
        items.append(QJsonObject{
            {QStringLiteral("name"), action->objectName()},
            {QStringLiteral("text"), VisibleCaption(action->text())},
            {QStringLiteral("rect"), RectObject(QRect(menu.mapToGlobal(menu.actionGeometry(action).topLeft()),
                                                      menu.actionGeometry(action).size()))},
            {QStringLiteral("enabled"), action->isEnabled()},
            {QStringLiteral("checkable"), action->isCheckable()},
            {QStringLiteral("checked"), action->isChecked()},
            {QStringLiteral("submenu"), action->menu() ? action->menu()->objectName() : QString()},
        });
    }
    return QJsonObject{{QStringLiteral("name"), menu.objectName()},
                       {QStringLiteral("rect"), RectObject(GlobalRect(menu))},
                       {QStringLiteral("items"), items}};
}

}  // namespace

QString DescribeWindowsAsJson()
{
    Q_ASSERT(IsWindowThread());
    QJsonArray windows;
    QJsonArray menus;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        // Tooltips and popups are not windows here. An open menu is a popup and falls to the menu
        // branch, while other popups are not described at all.
        if (window->isVisible() && window->isWindow() && window->windowType() != Qt::ToolTip &&
            window->windowType() != Qt::Popup)
            windows.append(DescribeWindow(*window));
        else if (const auto* menu = qobject_cast<const QMenu*>(window); menu && menu->isVisible())
            menus.append(DescribeMenu(*menu));
    }
    // activeModal names the modal widget that has input, empty when none is open.
    const QWidget* modal = QApplication::activeModalWidget();
    const QJsonObject picture{{QStringLiteral("windows"), windows},
                              {QStringLiteral("menus"), menus},
                              {QStringLiteral("activeModal"), modal ? modal->objectName() : QString()}};
    return QString::fromUtf8(QJsonDocument(picture).toJson(QJsonDocument::Compact));
}

void StartGeometryExportForTesting()
{
    Q_ASSERT(IsWindowThread());
    const QString path = qEnvironmentVariable("FENROW_TEST_GEOMETRY_FILE");
    if (path.isEmpty())
        return;
    // Owned by the application object; runs until the program ends, also
    // while a modal dialog has its own event loop.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [path] {
        // The text is written to a temporary file and renamed on commit, so the test never reads a
        // half-written picture.
        QSaveFile file(path);
        // A file that cannot be opened only skips this tick; the next tick tries again.
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(DescribeWindowsAsJson().toUtf8());
        // A failed commit leaves the previous picture in place.
        file.commit();
    });
    // The first picture appears one period after start, not at once.
    timer->start(kExportPeriodMs);
}
