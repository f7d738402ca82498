#pragma once
// Grid lines for the item views of the folder browser: a table view draws its own; a tree
// view (the search results) gets them from a delegate that outlines each cell.
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace quintex {

class GridLinesDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  bool shown = true;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

bool gridLinesShown(const QAbstractItemView* view);
// A tree view first given grid lines gets a GridLinesDelegate.
void setGridLinesShown(QAbstractItemView* view, bool shown);

} // namespace quintex
