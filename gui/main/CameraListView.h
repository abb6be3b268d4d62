#pragma once

#include <QString>
#include <QTreeWidget>

#include <string>
#include <vector>

// The camera list: a report view with grid lines, whole-row selection, any
// number of selected rows and headers that sort nothing. Each row carries the
// camera's password as data of its own (Qt::UserRole of column 0), which no
// column shows; rows leave the list only through DeleteItemWithData or
// DeleteAllItemsWithData, which clear that data first. Host, account and
// password are kept as the bytes that were entered or imported, and those
// bytes go to the camera; the visible texts are their display form.
class CameraListView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit CameraListView(QWidget* parent = nullptr);

    int GetItemCount() const { return topLevelItemCount(); }

    // Appends a row with the three visible texts; returns its index.
    int AppendRow(const QString& host, const QString& port, const QString& account);
    // The same from bytes, shown through DisplayUtf8.
    int AppendRowBytes(const std::string& host, const std::string& port, const std::string& account);
    QString GetItemText(int row, int column) const;
    // The bytes behind a visible cell.
    std::string GetItemBytes(int row, int column) const;

    void SetRowPassword(int row, const QString& password);
    void SetRowPasswordBytes(int row, const std::string& password);
    QString GetRowPassword(int row) const;
    std::string GetRowPasswordBytes(int row) const;
    bool HasRowPassword(int row) const;

    void DeleteItemWithData(int row);
    void DeleteAllItemsWithData();

    // Selected rows from the top, whatever order they were selected in.
    std::vector<int> GetSelectedRows() const;
    void SelectRow(int row, bool selected);
    void SelectAllRows();
    void EnsureRowVisible(int row);
};
