#pragma once

#include <QIcon>
#include <QString>
#include <QTreeWidget>

#include <array>

// The log list: a report view with grid lines, one selected row at most,
// the selection shown also without focus, and headers that sort nothing.
// Rows are only ever added at the end and carry no data of their own.
//
// Qt repaints the rows it scrolls into view and the columns whose divider was
// dragged, so the list needs no repaint of its own after either.
class LogListView : public QTreeWidget
{
    Q_OBJECT

public:
    static constexpr int kColumnCount = 10;

    explicit LogListView(QWidget* parent = nullptr);

    // The small-image list, by image index; rows added later use it.
    void SetIcons(const std::array<QIcon, 4>& icons);
    const std::array<QIcon, 4>& Icons() const { return m_icons; }

    int GetItemCount() const { return topLevelItemCount(); }
    // Appends a row showing codeText and the image of index icon in column
    // 0; returns its index. An index outside the image list shows no image.
    int AppendRow(const QString& codeText, int icon);
    void SetItemText(int row, int column, const QString& text);
    // What a screen reader reads for the row, in place of the code alone.
    void SetRowAccessibleText(int row, const QString& text);
    QString GetItemText(int row, int column) const;
    void DeleteAllItems();

    void SelectRow(int row);
    // The first selected row, or -1.
    int GetSelectedRow() const;
    void EnsureRowVisible(int row);
    // True when some of the row lies inside the visible part of the list.
    bool IsRowVisible(int row) const;

private:
    std::array<QIcon, 4> m_icons;
};
