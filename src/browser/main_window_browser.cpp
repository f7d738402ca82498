// The folder tree and the file list of the main window: moving the tree, the list following
// it, the filter, the sort, the view styles, stepping through the lists and the status bar's
// file count.
#include "app/main_window.h"

#include "browser/folder_list_model.h"
#include "browser/grid_lines.h"
#include "platform/shell_open.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLayout>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <stdexcept>

namespace quintex {
namespace {

// The file list's own keys, on whichever view shows it: Backspace goes up, F5 reads again.
class ListKeys : public QObject {
public:
  ListKeys(QObject* parent, std::function<void()> up, std::function<void()> refresh)
      : QObject(parent), up_(std::move(up)), refresh_(std::move(refresh)) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Backspace) {
        up_();
        return true;
      }
      if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_F5) {
        refresh_();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

private:
  std::function<void()> up_, refresh_;
};

// A list view over a model that a table or tree view shows in Details style: both views
// share one selection, so a choice made in either is the list's choice.
QListView* iconViewBeside(QAbstractItemView* details, const char* name) {
  auto* v = new QListView;
  v->setObjectName(QString::fromLatin1(name));
  v->setModel(details->model());
  QItemSelectionModel* own = v->selectionModel();
  v->setSelectionModel(details->selectionModel());
  delete own;
  v->setSelectionMode(QAbstractItemView::SingleSelection);
  v->setSelectionBehavior(QAbstractItemView::SelectRows);
  v->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Every style lays its items out on a grid (applyIconStyle), so a list of 100,000 entries
  // is placed without measuring each item.
  v->setMovement(QListView::Static);
  v->setResizeMode(QListView::Adjust);
  v->setLayoutMode(QListView::Batched);
  return v;
}

// Puts `details` and its icon view into a stack in the place `details` had in its layout.
QStackedWidget* stackInPlace(QWidget* page, QAbstractItemView* details, QListView* icons,
                             const char* name) {
  auto* stack = new QStackedWidget;
  stack->setObjectName(QString::fromLatin1(name));
  delete page->layout()->replaceWidget(details, stack);
  stack->addWidget(details);
  stack->addWidget(icons);
  return stack;
}

// The view styles 2 to 4 of the list view; style 1 (Details) is the table or tree itself.
// Each has a grid: names longer than their cell are elided (the whole name is the tool tip).
void applyIconStyle(QListView* v, int mode) {
  const int small = v->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, v);
  const int large = v->style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, v);
  const int line = v->fontMetrics().height();
  const int nameWidth = v->fontMetrics().averageCharWidth() * 28;
  switch (mode) {
    case 2:  // List: small icons in columns, filled top to bottom
      v->setViewMode(QListView::ListMode);
      v->setFlow(QListView::TopToBottom);
      v->setIconSize(QSize(small, small));
      v->setGridSize(QSize(small + nameWidth, std::max(small, line) + 4));
      v->setWordWrap(false);
      break;
    case 3:  // Large Icon: icons above their names, in rows
      v->setViewMode(QListView::IconMode);
      v->setFlow(QListView::LeftToRight);
      v->setIconSize(QSize(large, large));
      v->setGridSize(QSize(large + 56, large + 2 * line + 10));
      v->setWordWrap(true);
      break;
    case 4:  // Small Icon: small icons beside their names, in rows
      v->setViewMode(QListView::ListMode);
      v->setFlow(QListView::LeftToRight);
      v->setIconSize(QSize(small, small));
      v->setGridSize(QSize(small + nameWidth, std::max(small, line) + 4));
      v->setWordWrap(false);
      break;
  }
  v->setWrapping(true);
  v->setMovement(QListView::Static);
  v->setResizeMode(QListView::Adjust);
}

int selectedRowOf(const QItemSelectionModel* selection) {
  const QModelIndexList selected = selection->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

// Next: from the last entry and from no selection to the first. Previous: from the first entry
// and from no selection to the last.
int steppedIndex(int selected, int count, bool next) {
  if (next) return selected < count - 1 ? selected + 1 : 0;
  return selected <= 0 ? count - 1 : selected - 1;
}

// Steps in the list of the active tab; selecting the entry makes the list report it.
void stepActiveList(TForm1& w, bool next) {
  if (w.PageControl1->currentIndex() != 0) {
    const int count = w.slist->topLevelItemCount();
    if (count == 0) return;
    const int row = selectedRowOf(w.slist->selectionModel());
    w.slist->setCurrentItem(w.slist->topLevelItem(steppedIndex(row, count, next)));
    return;
  }
  const int count = w.listModel->rowCount();
  if (count == 0) return;
  const QModelIndex index =
      w.listModel->index(steppedIndex(selectedRowOf(w.list->selectionModel()), count, next), 0);
  w.list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
  static_cast<QAbstractItemView*>(w.listStack->currentWidget())->scrollTo(index);
}

} // namespace

void TForm1::buildFileListViews() {
  listIcons = iconViewBeside(list, "listIcons");
  listStack = stackInPlace(TabSheet1, list, listIcons, "listStack");
  slistIcons = iconViewBeside(slist, "slistIcons");
  slistStack = stackInPlace(TabSheet2, slist, slistIcons, "slistStack");

  list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list->horizontalHeader()->setSectionsClickable(true);
  list->horizontalHeader()->setSortIndicatorShown(false);
  listModel->setFallbackIcons(style()->standardIcon(QStyle::SP_DirIcon),
                              style()->standardIcon(QStyle::SP_FileIcon));
  setGridLinesShown(slist, true);

  auto* keys = new ListKeys(this, [this] { guard([this] { upClick(); }); },
                            [this] { guard([this] { RefreshFileList(); }); });
  list->installEventFilter(keys);
  listIcons->installEventFilter(keys);
}

void TForm1::connectBrowser() {
  buildFileListViews();
  connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            guard([&] {
              listModel->setFolder(treeModel->filePath(current));
              treeChange();
            });
          });
  connect(tree, &QTreeView::clicked, this, [this] { guard([this] { treeClick(); }); });
  connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected) {
            if (listChangeQuiet_ || selected.isEmpty()) return;
            guard([this] { listChange(); });
          });
  for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(list), static_cast<QAbstractItemView*>(listIcons)})
    connect(v, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { guard([&] { listActivated(index.row()); }); });
  connect(list->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int section) { guard([&] { listColumnClick(section); }); });
  connect(listModel, &FolderListModel::changedOnDisk, this, [this] { guard([this] { RefreshFileList(); }); });
  connect(filter, &QComboBox::activated, this, [this] { guard([this] { filterChange(); }); });

  auto onClick = [this](QToolButton* b, void (TForm1::*f)()) {
    connect(b, &QToolButton::clicked, this, [this, f] { guard([this, f] { (this->*f)(); }); });
  };
  onClick(up, &TForm1::upClick);
  onClick(bviewtype, &TForm1::bviewtypeClick);
  onClick(layout, &TForm1::layoutClick);
  onClick(bnext, &TForm1::bnextClick);
  onClick(bprev, &TForm1::bprevClick);

  auto onItem = [this](const QString& name, std::function<void()> f) {
    connect(menuItem(name), &QAction::triggered, this, [this, f] { guard(f); });
  };
  onItem(QStringLiteral("Nextfile1"), [this] { bnextClick(); });
  onItem(QStringLiteral("Previousfile1"), [this] { bprevClick(); });
  onItem(QStringLiteral("ShowFileListsGrids1"), [this] { ShowFileListsGrids1Click(); });
  static const char* kSortItems[] = {"ByName1", "BySize1", "ByType1", "ByDate1"};
  for (int c = 0; c < 4; ++c) onItem(QString::fromLatin1(kSortItems[c]), [this, c] { SortFileList(c); });
  for (int m = 1; m <= 4; ++m) {
    onItem(QStringLiteral("menuVV%1").arg(m), [this, m] { SetListViewMode(m); });
    onItem(QStringLiteral("menuPP%1").arg(m), [this, m] { SetListViewMode(m); });
  }
  for (int v = 1; v <= 5; ++v) {
    onItem(QStringLiteral("menuV%1").arg(v), [this, v] { SetLayout(v); });
    onItem(QStringLiteral("menuL%1").arg(v), [this, v] { SetLayout(v); });
  }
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
  const int row = selectedRowOf(list->selectionModel());
  return row < 0 ? QString() : listModel->fullPath(row);
}

void TForm1::setListRowQuietly(int row) {
  listChangeQuiet_ = true;
  if (row >= 0 && row < listModel->rowCount()) {
    const QModelIndex index = listModel->index(row, 0);
    list->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    static_cast<QAbstractItemView*>(listStack->currentWidget())->scrollTo(index);
  } else {
    list->selectionModel()->clearSelection();
  }
  listChangeQuiet_ = false;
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

void TForm1::treeClick() {
  if (PageControl1->currentIndex() != 0) PageControl1->setCurrentIndex(0);
}

void TForm1::upClick() {
  const QModelIndex parent = tree->currentIndex().parent();
  if (parent.isValid()) tree->setCurrentIndex(parent);
}

void TForm1::RefreshFileList() {
  const int row = selectedRowOf(list->selectionModel());
  const QString selected = row < 0 ? QString() : listModel->name(row);
  // A change on disk must not throw the reader back to the top of a long list.
  auto* shown = static_cast<QAbstractItemView*>(listStack->currentWidget());
  const int x = shown->horizontalScrollBar()->value(), y = shown->verticalScrollBar()->value();
  listModel->refresh();
  if (!selected.isEmpty()) setListRowQuietly(listModel->rowOf(selected));
  shown->horizontalScrollBar()->setValue(x);
  shown->verticalScrollBar()->setValue(y);
  SetStatusPanel(6, QString::number(listModel->rowCount()) + QStringLiteral("Files"));
}

void TForm1::listActivated(int row) {
  if (row < 0 || row >= listModel->rowCount()) return;
  const QString path = listModel->fullPath(row);
  if (listModel->entry(row).isDir) SetTreePath(path);
  else shellOpen(path);
}

void TForm1::listColumnClick(int column) { SortFileList(column); }

void TForm1::SortFileList(int column) {
  const int row = selectedRowOf(list->selectionModel());
  const QString selected = row < 0 ? QString() : listModel->name(row);
  listModel->sortBy(column);
  if (!selected.isEmpty()) setListRowQuietly(listModel->rowOf(selected));
  QHeaderView* header = list->horizontalHeader();
  header->setSortIndicatorShown(column >= 0 && column < 4);
  if (column >= 0 && column < 4)
    header->setSortIndicator(column, listModel->ascending(column) ? Qt::AscendingOrder : Qt::DescendingOrder);
  static const char* kItems[] = {"ByName1", "BySize1", "ByType1", "ByDate1"};
  if (column >= 0 && column < 4) menuItem(QString::fromLatin1(kItems[column]))->setChecked(true);
}

void TForm1::SetListViewMode(int mode) {
  if (mode == ListViewMode || mode < 1 || mode > 4) return;
  ListViewMode = mode;
  const bool hadFocus = listStack->currentWidget()->hasFocus();
  if (mode == 1) {
    listStack->setCurrentWidget(list);
    slistStack->setCurrentWidget(slist);
  } else {
    applyIconStyle(listIcons, mode);
    applyIconStyle(slistIcons, mode);
    listStack->setCurrentWidget(listIcons);
    slistStack->setCurrentWidget(slistIcons);
  }
  auto* shown = static_cast<QAbstractItemView*>(listStack->currentWidget());
  if (shown->currentIndex().isValid()) shown->scrollTo(shown->currentIndex());
  if (hadFocus) shown->setFocus();
  if (QAction* a = menuItem(QStringLiteral("menuVV%1").arg(mode))) a->setChecked(true);
  if (QAction* a = menuItem(QStringLiteral("menuPP%1").arg(mode))) a->setChecked(true);
}

void TForm1::bviewtypeClick() { SetListViewMode(ListViewMode % 4 + 1); }

void TForm1::bnextClick() { stepActiveList(*this, true); }

void TForm1::bprevClick() { stepActiveList(*this, false); }

void TForm1::ShowFileListsGrids1Click() {
  // Each list turns its own grid over, whatever the other one shows.
  setGridLinesShown(list, !gridLinesShown(list));
  setGridLinesShown(slist, !gridLinesShown(slist));
}

} // namespace quintex
