// The five arrangements of tree, file list and content pane.
#include "main_window.h"

#include <QAction>
#include <QSplitter>
#include <QTreeView>

namespace quintex {
namespace {

// The first widget of a vertical splitter `height` pixels high, the rest to the second.
void topPart(QSplitter* s, int height) {
  const int total = s->height() > height ? s->height() : 700;
  s->setSizes({height, std::max(total - height - s->handleWidth(), 1)});
}

} // namespace

std::optional<WindowLayout> windowLayoutOf(int number) {
  if (number < 1 || number > 5) return std::nullopt;
  return static_cast<WindowLayout>(number);
}

void TForm1::SetLayout(WindowLayout value) {
  if (value == LayoutMode) return;
  LayoutMode = value;
  Browser->showFileListTab();

  // Layouts 1 to 4 move the list panel between the left and the right side; the folder and
  // the selected entry are put back afterwards, quietly (the entry is not shown again).
  const bool keep = value != WindowLayout::OnlyContent;
  const QString path = keep ? TreePath() : QString();
  const int row = Browser->selectedRow();

  QWidget* tree = Browser->tree;
  auto listLeft = [this] {
    if (PanelRightTop->parentWidget() != Splitter2) Splitter2->addWidget(PanelRightTop);
  };
  auto listRight = [this] {
    if (PanelRightTop->parentWidget() != Splitter3) Splitter3->insertWidget(0, PanelRightTop);
  };
  switch (value) {
  case WindowLayout::TreeListLeft: // Left: tree over list; right: content
    PanelLeft->show();
    tree->show();
    listLeft();
    PanelRightTop->show();
    topPart(Splitter2, 200);
    break;
  case WindowLayout::TreeLeft: // Left: tree; right: list over content (the designed arrangement)
    PanelLeft->show();
    tree->show();
    listRight();
    PanelRightTop->show();
    topPart(Splitter3, 200);
    break;
  case WindowLayout::ListLeft: // Left: list; right: content
    PanelLeft->show();
    tree->hide();
    listLeft();
    PanelRightTop->show();
    break;
  case WindowLayout::NoLeft: // No left side; right: list over content
    PanelLeft->hide();
    listRight();
    PanelRightTop->show();
    topPart(Splitter3, 200);
    break;
  case WindowLayout::OnlyContent: // Only the content; nothing moves
    PanelLeft->hide();
    PanelRightTop->hide();
    break;
  }

  if (keep) {
    if (!path.isEmpty() && TreePath() != path) SetTreePath(path);
    if (Browser->selectedRow() != row) Browser->selectRowQuietly(row);
  }
  const int n = static_cast<int>(value);
  Menu.layoutItems()[n - 1]->setChecked(true);
  Menu.popupLayoutItems()[n - 1]->setChecked(true);
}

void TForm1::layoutClick() {
  SetLayout(static_cast<WindowLayout>(static_cast<int>(LayoutMode) % 5 + 1));
}

} // namespace quintex
