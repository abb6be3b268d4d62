#pragma once

#include <QWidget>

#include <vector>

// Controls placed from dialog templates are sized for the English texts and
// the templates' font; a translation or a wider font may need more. These
// helpers grow a control just as far as its text needs, never shrink one,
// and keep it inside the limits its neighbours leave. Window thread only.

// Pixels a push button, label or group box lacks to show its text whole
// (0 when it fits, or for any other kind of control).
int MissingTextWidth(const QWidget& control);

// Widens a control to the left (its right edge stays), not past leftLimit;
// a label also grows to the height of its font's lines.
void GrowLeftToFit(QWidget& control, int leftLimit);
// Widens a control to the right (its left edge stays), not past rightLimit;
// a label also grows to the height of its font's lines.
void GrowRightToFit(QWidget& control, int rightLimit);

// A row of controls from left to right whose right edge stays: each widens
// to its text, and the ones on its left move left to keep the gaps the
// template gave them, not past leftLimit.
void FitRowToTheRight(const std::vector<QWidget*>& row, int leftLimit);
