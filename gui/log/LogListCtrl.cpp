/*
 * A flat report list built on QTreeWidget, where each row is a top-level item and a row's number
 * is its top-level index. A custom delegate draws the grid lines. Row methods look up the item by
 * index; an index out of range changes nothing, and reads return an empty string, false or -1.
 */
#include "log/LogListCtrl.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Qt's item views draw no grid; a report list shows a line under every row
// and one to the right of every cell.
class CLogGridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base paint runs first so the lines land on top of the item's background and
        // selection. save and restore keep the pen from reaching later painting.
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        const QRect r = option.rect;
        // Each cell draws only its bottom and right edges. The row above supplies the top line and
        // the cell to the left supplies the left line, which together form a full grid.
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->restore();
    }
};

}  // namespace

CSpLogListCtrl::CSpLogListCtrl(QWidget* parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("logList"));
    setColumnCount(kColumnCount);
    // No root decoration and no expanding keeps the tree looking like a flat list.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    setTextElideMode(Qt::ElideRight);
    // The list is the delegate's parent, so it deletes the delegate.
    setItemDelegate(new CLogGridDelegate(this));
    header()->setSectionsClickable(false);
    header()->setSortIndicatorShown(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    // The selection stays visible while the list does not have the focus.
    QPalette pal = palette();
    // The inactive highlight colours are copied from the active ones, so losing focus does not
    // change the selection's look.
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
}

void CSpLogListCtrl::SetIcons(const std::array<QIcon, 4>& icons)
{
    m_icons = icons;
}

int CSpLogListCtrl::AppendRow(const QString& codeText, int icon)
{
    auto* item = new QTreeWidgetItem();
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setText(0, codeText);
    // A negative icon or one of 4 and up is skipped, and the row shows no icon.
    if (icon >= 0 && icon < static_cast<int>(m_icons.size()))
        item->setIcon(0, m_icons[static_cast<std::size_t>(icon)]);
    addTopLevelItem(item);
    // Rows are only appended, so the new row's index equals the row count minus one.
    return indexOfTopLevelItem(item);
}

void CSpLogListCtrl::SetItemText(int row, int column, const QString& text)
{
    // topLevelItem returns null for a row out of range, so the call does nothing.
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setText(column, text);
}

QString CSpLogListCtrl::GetItemText(int row, int column) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

void CSpLogListCtrl::DeleteAllItems()
{
    clear();
}

void CSpLogListCtrl::SelectRow(int row)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        setCurrentItem(item);
}

int CSpLogListCtrl::GetSelectedRow() const
{
    const QList<QTreeWidgetItem*> items = selectedItems();
    // The lowest selected index wins; an empty selection leaves -1.
    int first = -1;
    for (const QTreeWidgetItem* item : items) {
        const int row = indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
        if (first < 0 || row < first)
            first = row;
    }
    return first;
}

void CSpLogListCtrl::EnsureRowVisible(int row)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        scrollToItem(item, QAbstractItemView::EnsureVisible);
}

bool CSpLogListCtrl::IsRowVisible(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return false;
    // Both rectangles are in viewport coordinates, and any overlap counts, so a partly shown row
    // is visible.
    return visualItemRect(item).intersects(viewport()->rect());
}
