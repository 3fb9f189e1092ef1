// What the dialogs do with their list boxes when they render a model's view: the lines,
// the caret and the selection, and the horizontal scroll extent.
#pragma once

#include <QListWidget>
#include <string>
#include <vector>

#include "app/models/list_view.h"

namespace brisalto::ui {

// Replaces the lines when they differ from the ones shown (an unchanged list keeps its
// scroll position).
void ShowLines(QListWidget* list, const std::vector<std::string>& lines);
// The caret item (none for -1) and exactly the given rows selected; the caret is scrolled
// into view.
void ShowCaret(QListWidget* list, int caret, const std::vector<int>& selected);
// The list scrolls sideways as far as the model's extent for its client width says, and
// never less than its widest line needs, so that no line is cut off.
void ShowExtent(QListWidget* list, const app::ScrollExtent& extent);
// The selected rows, ascending.
std::vector<int> SelectedRows(const QListWidget* list);
// The size that holds `columns` half-width characters and `rows` lines, with the frame
// and the vertical scroll bar.
QSize TextListSize(const QListWidget* list, int columns, int rows);

}  // namespace brisalto::ui
