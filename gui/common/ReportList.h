#pragma once

#include <QAbstractItemView>

class QTreeWidget;

// Gives a tree widget the look and manners of a report list: rows only (no
// tree), whole rows selected, grid lines, headers that do not sort or move,
// no editing, and a selection that stays visible without the focus.
void ApplyReportListStyle(QTreeWidget& list, QAbstractItemView::SelectionMode selectionMode);
