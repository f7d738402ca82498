/*
 * Puts one on/off switch over two ways of drawing grid lines, the table view's own and a delegate
 * that adds a right and a bottom edge over the painted cell.
 */
#include "grid_lines.h"

#include <QPainter>
#include <QTableView>

namespace quintex {

void GridLinesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  if (!shown) return;
  painter->save();
  painter->setPen(option.palette.color(QPalette::Mid));
  const QRect r = option.rect;
  painter->drawLine(r.topRight(), r.bottomRight());
  painter->drawLine(r.bottomLeft(), r.bottomRight());
  painter->restore();
}

bool gridLinesShown(const QAbstractItemView* view) {
  if (auto* table = qobject_cast<const QTableView*>(view)) return table->showGrid();
  // A view with some other delegate counts as having no grid lines.
  auto* d = qobject_cast<GridLinesDelegate*>(view->itemDelegate());
  return d && d->shown;
}

void setGridLinesShown(QAbstractItemView* view, bool shown) {
  if (auto* table = qobject_cast<QTableView*>(view)) {
    table->setShowGrid(shown);
    return;
  }
  auto* d = qobject_cast<GridLinesDelegate*>(view->itemDelegate());
  if (!d) {
    // setItemDelegate does not take ownership; the view as parent deletes the delegate.
    d = new GridLinesDelegate(view);
    view->setItemDelegate(d);
  }
  d->shown = shown;
  // The flag is a plain member, so the repaint has to be asked for here.
  view->viewport()->update();
}

} // namespace quintex
