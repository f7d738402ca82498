// The five arrangements of tree, file list and content pane.
#include "app/main_window.h"

#include "browser/folder_list_model.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

namespace quintex {
namespace {

// The first widget of a vertical splitter `height` pixels high, the rest to the second.
void topPart(QSplitter* s, int height) {
  const int total = s->height() > height ? s->height() : 700;
  s->setSizes({height, std::max(total - height - s->handleWidth(), 1)});
}

} // namespace

void TForm1::SetLayout(int value) {
  if (value == LayoutMode || value < 1 || value > 5) return;
  LayoutMode = value;
  PageControl1->setCurrentIndex(0);

  // Layouts 1 to 4 move the list panel between the left and the right side; the folder and
  // the selected entry are put back afterwards, quietly (the entry is not shown again).
  const bool keep = value <= 4;
  const QString path = keep ? TreePath() : QString();
  const QModelIndexList selected = list->selectionModel()->selectedIndexes();
  const int row = selected.isEmpty() ? -1 : selected.first().row();

  auto listLeft = [this] {
    if (PanelRightTop->parentWidget() != Splitter2) Splitter2->addWidget(PanelRightTop);
  };
  auto listRight = [this] {
    if (PanelRightTop->parentWidget() != Splitter3) Splitter3->insertWidget(0, PanelRightTop);
  };
  switch (value) {
    case 1:  // Left: tree over list; right: content
      PanelLeft->show();
      tree->show();
      listLeft();
      PanelRightTop->show();
      topPart(Splitter2, 200);
      break;
    case 2:  // Left: tree; right: list over content (the designed arrangement)
      PanelLeft->show();
      tree->show();
      listRight();
      PanelRightTop->show();
      topPart(Splitter3, 200);
      break;
    case 3:  // Left: list; right: content
      PanelLeft->show();
      tree->hide();
      listLeft();
      PanelRightTop->show();
      break;
    case 4:  // No left side; right: list over content
      PanelLeft->hide();
      listRight();
      PanelRightTop->show();
      topPart(Splitter3, 200);
      break;
    case 5:  // Only the content; nothing moves
      PanelLeft->hide();
      PanelRightTop->hide();
      break;
  }

  if (keep) {
    if (!path.isEmpty() && TreePath() != path) SetTreePath(path);
    const QModelIndexList now = list->selectionModel()->selectedIndexes();
    if ((now.isEmpty() ? -1 : now.first().row()) != row) setListRowQuietly(row);
  }
  if (QAction* a = menuItem(QStringLiteral("menuV%1").arg(value))) a->setChecked(true);
  if (QAction* a = menuItem(QStringLiteral("menuL%1").arg(value))) a->setChecked(true);
}

void TForm1::layoutClick() { SetLayout(LayoutMode % 5 + 1); }

} // namespace quintex
