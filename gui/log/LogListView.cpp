/*
 * The log list's widget, a QTreeWidget used as a flat list of top-level rows where a row number is
 * the item's top-level index. Its look comes from ApplyReportListStyle. Rows carry text per
 * column, an optional icon from the stored four and a screen-reader text. An index that matches no
 * row is ignored, or gives an empty string, false or -1.
 */
#include "gui/log/LogListView.h"

#include "gui/common/ReportList.h"

#include <QHeaderView>

LogListView::LogListView(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("logList"));
    setColumnCount(kColumnCount);
    ApplyReportListStyle(*this, QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    setTextElideMode(Qt::ElideRight);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header()->setSectionResizeMode(QHeaderView::Interactive);
}

void LogListView::SetIcons(const std::array<QIcon, 4>& icons)
{
    m_icons = icons;
}

int LogListView::AppendRow(const QString& codeText, int icon)
{
    auto* item = new QTreeWidgetItem();
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setText(0, codeText);
    // An index outside 0 to 3 leaves the row without an icon.
    if (icon >= 0 && icon < static_cast<int>(m_icons.size()))
        item->setIcon(0, m_icons[static_cast<std::size_t>(icon)]);
    addTopLevelItem(item);
    // Appending at the end makes this the last index.
    return indexOfTopLevelItem(item);
}

void LogListView::SetItemText(int row, int column, const QString& text)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setText(column, text);
}

void LogListView::SetRowAccessibleText(int row, const QString& text)
{
    // The text is stored on column 0 under AccessibleTextRole, so it stands in for that cell's
    // plain code text.
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setData(0, Qt::AccessibleTextRole, text);
}

QString LogListView::GetItemText(int row, int column) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    // A missing row reads as an empty string.
    return item ? item->text(column) : QString();
}

void LogListView::DeleteAllItems()
{
    clear();
}

void LogListView::SelectRow(int row)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        setCurrentItem(item);
}

int LogListView::GetSelectedRow() const
{
    const QList<QTreeWidgetItem*> items = selectedItems();
    // The smallest index among the selected items is kept, and -1 remains when nothing is
    // selected.
    int first = -1;
    for (const QTreeWidgetItem* item : items) {
        const int row = indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
        if (first < 0 || row < first)
            first = row;
    }
    return first;
}

void LogListView::EnsureRowVisible(int row)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        scrollToItem(item, QAbstractItemView::EnsureVisible);
}

bool LogListView::IsRowVisible(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return false;
    // Any intersection with the viewport counts, so a row cut off at an edge is reported visible.
    return visualItemRect(item).intersects(viewport()->rect());
}
