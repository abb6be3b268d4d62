/*
 * Keeps camera rows in which each cell holds two things: the display text made by DisplayUtf8, and
 * the exact bytes under kBytesRole. Column 0 also holds the row's password under kPasswordRole.
 * The QString methods turn their input into bytes with ToBytes and pass it to the byte methods.
 * Lookups by row return an empty value when the row does not exist, and both delete methods clear
 * the password before the row goes.
 */
#include "gui/main/CameraListView.h"

#include "core/list/DisplayText.h"
#include "gui/common/ReportList.h"
#include "gui/common/UiStrings.h"

#include <QByteArray>
#include <QHeaderView>

namespace {

// Set only in column 0. An unset QVariant here means the row has no password, which is what
// HasRowPassword tests.
constexpr int kPasswordRole = Qt::UserRole;
// The bytes behind each visible cell.
constexpr int kBytesRole = Qt::UserRole + 1;

QByteArray ToByteArray(const std::string& bytes)
{
    // The length is passed explicitly, so bytes after an embedded zero byte are kept.
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string FromByteArray(const QVariant& value)
{
    const QByteArray bytes = value.toByteArray();
    // The array's size is used rather than a terminator, so every byte comes back unchanged.
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

CameraListView::CameraListView(QWidget* parent) : QTreeWidget(parent)
{
    ApplyReportListStyle(*this, QAbstractItemView::ExtendedSelection);
    // The last column takes the rest of the width and gives way to the
    // vertical scroll bar, so a long list never needs a horizontal one.
    header()->setStretchLastSection(true);
}

int CameraListView::AppendRow(const QString& host, const QString& port, const QString& account)
{
    return AppendRowBytes(ToBytes(host), ToBytes(port), ToBytes(account));
}

int CameraListView::AppendRowBytes(const std::string& host, const std::string& port, const std::string& account)
{
    const std::string cells[] = {host, port, account};
    auto* item = new QTreeWidgetItem();
    for (int column = 0; column < 3; ++column) {
        const std::string& bytes = cells[column];
        // The text shown may differ from the bytes. GetItemBytes returns the bytes as they were
        // given, not the text the user sees.
        item->setText(column, FromBytes(DisplayUtf8(bytes)));
        item->setData(column, kBytesRole, ToByteArray(bytes));
    }
    // Leaving out ItemIsEditable stops editing in place, which would change the text without
    // changing the bytes behind it.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    addTopLevelItem(item);
    return indexOfTopLevelItem(item);
}

QString CameraListView::GetItemText(int row, int column) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

std::string CameraListView::GetItemBytes(int row, int column) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    // A missing row, or a cell with no bytes stored, gives an empty string.
    return item ? FromByteArray(item->data(column, kBytesRole)) : std::string();
}

void CameraListView::SetRowPassword(int row, const QString& password)
{
    SetRowPasswordBytes(row, ToBytes(password));
}

void CameraListView::SetRowPasswordBytes(int row, const std::string& password)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setData(0, kPasswordRole, ToByteArray(password));
}

QString CameraListView::GetRowPassword(int row) const
{
    return FromBytes(DisplayUtf8(GetRowPasswordBytes(row)));
}

std::string CameraListView::GetRowPasswordBytes(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? FromByteArray(item->data(0, kPasswordRole)) : std::string();
}

bool CameraListView::HasRowPassword(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    // A password set to empty bytes still counts, because a stored QByteArray is a valid QVariant
    // even when it is empty.
    return item && item->data(0, kPasswordRole).isValid();
}

void CameraListView::DeleteItemWithData(int row)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return;
    item->setData(0, kPasswordRole, QVariant());
    // Every row below this one moves up by one, so row indexes saved earlier no longer point to
    // the same rows.
    delete takeTopLevelItem(row);
}

void CameraListView::DeleteAllItemsWithData()
{
    // The row is always below the count, so topLevelItem never returns null here.
    for (int row = 0; row < topLevelItemCount(); ++row)
        topLevelItem(row)->setData(0, kPasswordRole, QVariant());
    clear();
}

std::vector<int> CameraListView::GetSelectedRows() const
{
    std::vector<int> rows;
    // Scanning from the top gives the indexes in ascending order, for example {0, 2, 5}.
    for (int row = 0; row < topLevelItemCount(); ++row) {
        if (topLevelItem(row)->isSelected())
            rows.push_back(row);
    }
    return rows;
}

void CameraListView::SelectRow(int row, bool selected)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setSelected(selected);
}

void CameraListView::SelectAllRows()
{
    selectAll();
    // selectAll does not set a current item. Row 0 is made current with NoUpdate, which leaves the
    // selection as it is.
    if (topLevelItemCount() > 0 && !currentItem())
        setCurrentItem(topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
}

void CameraListView::EnsureRowVisible(int row)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        scrollToItem(item);
}
