// The folder tree and the file list of the main window: moving the tree, the list following
// it, the filter, and the status bar's file count.
#include "app/main_window.h"

#include "browser/folder_list_model.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <stdexcept>

namespace quintex {

void TForm1::connectBrowser() {
  connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            guard([&] {
              listModel->setFolder(treeModel->filePath(current));
              treeChange();
            });
          });
  // Selection, not the current row: a view makes a row current before selecting it.
  connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { guard([this] { listChange(); }); });
  connect(filter, &QComboBox::activated, this, [this] { guard([this] { filterChange(); }); });
  connect(up, &QToolButton::clicked, this, [this] {
    guard([this] {
      const QModelIndex parent = tree->currentIndex().parent();
      if (parent.isValid()) tree->setCurrentIndex(parent);
    });
  });
}

void TForm1::SetTreePath(const QString& folder) {
  const QString clean = QDir::cleanPath(folder);
  const QModelIndex index = QFileInfo(clean).isDir() ? treeModel->index(clean) : QModelIndex();
  if (!index.isValid())
    throw std::runtime_error(QStringLiteral("Error setting path: \"%1\"").arg(folder).toStdString());
  tree->setCurrentIndex(index);
  tree->expand(index);
  tree->scrollTo(index);
}

QString TForm1::TreePath() const { return treeModel->filePath(tree->currentIndex()); }

QString TForm1::ListSelectedPath() const {
  const QModelIndex current = list->currentIndex();
  if (!current.isValid() || !list->selectionModel()->isRowSelected(current.row(), {})) return {};
  return listModel->fullPath(current.row());
}

void TForm1::SelectFilter(int index) {
  filter->setCurrentIndex(index >= 0 && index < filter->count() ? index : -1);
  filterChange();
}

void TForm1::filterChange() {
  const int n = filter->currentIndex();
  // With no entry selected there is no pattern: the list shows everything.
  const bool hasPattern = n >= 0 && static_cast<std::size_t>(2 * n) < FilterList.size();
  listModel->setFilter(hasPattern ? QString::fromStdString(FilterList[2 * n]) + "," : QStringLiteral("*.*,"));
  SetStatusPanel(6, QString::number(listModel->rowCount()) + QStringLiteral("Files"));
}

void TForm1::treeChange() {
  if (SearchRunning) {
    PageControl1->setCurrentIndex(0);
    SearchRunning = false;
  }
  SetStatusPanel(6, QString::number(listModel->rowCount()) + QStringLiteral("Files"));
}

// The window's layouts, the list's sort and its view styles come with the folder browser;
// until then these record the choice and mark it in the menus.
void TForm1::SetLayout(int value) {
  if (value == LayoutMode) return;
  LayoutMode = value;
  if (QAction* a = menuItem(QStringLiteral("menuV%1").arg(value))) a->setChecked(true);
  if (QAction* a = menuItem(QStringLiteral("menuL%1").arg(value))) a->setChecked(true);
}

void TForm1::SortFileList(int column) {
  static const char* kItems[] = {"ByName1", "BySize1", "ByType1", "ByDate1"};
  if (column >= 0 && column < 4) menuItem(QString::fromLatin1(kItems[column]))->setChecked(true);
}

void TForm1::SetListViewMode(int mode) {
  if (mode == ListViewMode) return;
  ListViewMode = mode;
  if (QAction* a = menuItem(QStringLiteral("menuVV%1").arg(mode))) a->setChecked(true);
  if (QAction* a = menuItem(QStringLiteral("menuPP%1").arg(mode))) a->setChecked(true);
}

} // namespace quintex
