/*
 * Fills, marks and measures list widgets from plain rows and numbers. Lines have to be shown
 * before the caret, which is a row among them, and the extent sets how wide those lines are laid
 * out. Changes made here keep the list's own signals blocked, so that handlers hear only of the
 * user's moves.
 */
#include "ui/list_widgets.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <algorithm>

namespace brisalto::ui {

namespace {

// Every line as wide as the list's extent: the scroll range follows from the widths.
class ExtentDelegate : public QStyledItemDelegate {
 public:
  // The list is also the parent, so the delegate is deleted with it and list_ stays valid for the
  // delegate's lifetime.
  explicit ExtentDelegate(QListWidget* list) : QStyledItemDelegate(list), list_(list) {}
  void SetExtent(const app::ScrollExtent& extent) { extent_ = extent; }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Text of 120 pixels under an extent of 300 gives 300, while text of 350 keeps its 350.
    size.setWidth(std::max(size.width(), extent_.Pixels(list_->viewport()->width())));
    // Room below the baseline for the low strokes of the Japanese face ("_").
    size.setHeight(size.height() + 2);
    return size;
  }

 private:
  QListWidget* list_;
  app::ScrollExtent extent_;
};

}  // namespace

void ShowLines(QListWidget* list, const std::vector<std::string>& lines) {
  // Unchanged lines leave the list alone, which keeps its items and scroll position. The counts
  // are compared first, so lines[i] stays in range.
  bool same = list->count() == static_cast<int>(lines.size());
  for (int i = 0; same && i < list->count(); ++i)
    same = list->item(i)->text() == QString::fromStdString(lines[i]);
  if (same) return;
  const QSignalBlocker blocker(list);
  list->clear();
  for (const std::string& line : lines) list->addItem(QString::fromStdString(line));
}

void ShowCaret(QListWidget* list, int caret, const std::vector<int>& selected) {
  const QSignalBlocker blocker(list);
  QItemSelectionModel* model = list->selectionModel();
  model->clearSelection();
  if (caret >= 0 && caret < list->count()) {
    // NoUpdate moves the caret without selecting its row, so the two can differ: caret 4 with rows
    // 1 and 2 selected.
    list->setCurrentRow(caret, QItemSelectionModel::NoUpdate);
    list->scrollToItem(list->item(caret));
  } else {
    model->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  }
  // Rows outside the list have no item and are skipped.
  for (int row : selected)
    if (QListWidgetItem* item = list->item(row)) item->setSelected(true);
}

void ShowExtent(QListWidget* list, const app::ScrollExtent& extent) {
  // The first call for a list installs the delegate and later calls find it again and only change
  // its extent.
  auto* delegate = dynamic_cast<ExtentDelegate*>(list->itemDelegate());
  if (!delegate) {
    delegate = new ExtentDelegate(list);
    list->setItemDelegate(delegate);
    // Lines are laid out again when the client width changes (the vertical scroll bar
    // comes or goes), as the extent depends on it.
    list->setResizeMode(QListView::Adjust);
  }
  delegate->SetExtent(extent);
  // Line widths are taken during layout, so a new extent shows only once the items are laid out
  // again.
  list->doItemsLayout();
}

std::vector<int> SelectedRows(const QListWidget* list) {
  std::vector<int> rows;
  for (const QModelIndex& index : list->selectionModel()->selectedIndexes())
    rows.push_back(index.row());
  // The selection model promises no order: rows picked as 5, 2, 3 come back as 2, 3, 5, each once.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

// With digits 8 pixels wide, a line height of 16, a frame of 1 and a scroll bar of 16, 20 columns
// by 4 rows give a width of 160 + 2 + 16 + 8 = 186 and a height of 80 + 2 + 4 = 86.
QSize TextListSize(const QListWidget* list, int columns, int rows) {
  const QFontMetrics metrics(list->font());
  const int frame = 2 * list->frameWidth();
  const int scroll = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
  const int width = metrics.horizontalAdvance(QString(columns, QLatin1Char('0')));
  const int row = std::max(metrics.height(), metrics.lineSpacing()) + 4;
  return {width + frame + scroll + 8, row * rows + frame + 4};
}

}  // namespace brisalto::ui
