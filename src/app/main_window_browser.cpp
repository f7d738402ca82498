// The window's commands on the folder browser: the tool buttons, menu items and status bar
// count that drive the FolderBrowser pane, and the Folders menu of favourite folders.
#include "main_window.h"

#include "app/status_panels.h"
#include "browser/favourites_dialogs.h"
#include "browser/folder_favourites.h"
#include "platform/error_guard.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QToolButton>

namespace quintex {
namespace {
QString fromUtf8(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
} // namespace

void TForm1::connectBrowser() {
  FolderBrowser* b = Browser;
  connect(b, &FolderBrowser::folderEntered, this, [this] { guard([this] { treeChange(); }); });
  connect(b, &FolderBrowser::fileSelected, this, [this] { guard([this] { listChange(); }); });
  connect(b, &FolderBrowser::searchResultSelected, this,
          [this] { guard([this] { slistSelectItem(); }); });
  connect(b, &FolderBrowser::treeClicked, this, [this] { guard([this] { treeClick(); }); });
  connect(b, &FolderBrowser::columnClicked, this,
          [this](int column) { guard([&] { listColumnClick(column); }); });
  connect(b, &FolderBrowser::entryActivated, this,
          [this](int row) { guard([&] { listActivated(row); }); });
  connect(b, &FolderBrowser::upRequested, this, [this] { guard([this] { upClick(); }); });
  connect(b, &FolderBrowser::refreshRequested, this,
          [this] { guard([this] { RefreshFileList(); }); });
  connect(b, &FolderBrowser::failed, this,
          [this](const QString& message) { showErrorBox(this, message); });
  connect(filter, &QComboBox::activated, this, [this] { guard([this] { filterChange(); }); });

  auto onClick = [this](QToolButton* button, void (TForm1::*f)()) {
    connect(button, &QToolButton::clicked, this, [this, f] { guard([this, f] { (this->*f)(); }); });
  };
  onClick(up, &TForm1::upClick);
  onClick(bviewtype, &TForm1::bviewtypeClick);
  onClick(layout, &TForm1::layoutClick);
  onClick(bnext, &TForm1::bnextClick);
  onClick(bprev, &TForm1::bprevClick);

  auto onItem = [this](QAction* item, std::function<void()> f) {
    connect(item, &QAction::triggered, this, [this, f] { guard(f); });
  };
  onItem(Menu.Nextfile1, [this] { bnextClick(); });
  onItem(Menu.Previousfile1, [this] { bprevClick(); });
  onItem(Menu.ShowFileListsGrids1, [this] { ShowFileListsGrids1Click(); });
  for (int c = 0; c < 4; ++c) onItem(Menu.sortItems()[c], [this, c] { SortFileList(c); });
  for (int m = 1; m <= 4; ++m) {
    const auto style = static_cast<ListViewStyle>(m);
    onItem(Menu.viewItems()[m - 1], [this, style] { SetListViewMode(style); });
    onItem(Menu.popupViewItems()[m - 1], [this, style] { SetListViewMode(style); });
  }
  for (int v = 1; v <= 5; ++v) {
    const auto value = static_cast<WindowLayout>(v);
    onItem(Menu.layoutItems()[v - 1], [this, value] { SetLayout(value); });
    onItem(Menu.popupLayoutItems()[v - 1], [this, value] { SetLayout(value); });
  }
}

void TForm1::SetTreePath(const QString& folder) { Browser->setPath(folder); }

QString TForm1::TreePath() const { return Browser->path(); }

QString TForm1::ListSelectedPath() const { return Browser->selectedPath(); }

void TForm1::showFileCount() {
  SetStatusPanel(6, QString::number(Browser->fileCount()) + QStringLiteral("Files"));
}

void TForm1::SelectFilter(int index) {
  filter->setCurrentIndex(index >= 0 && index < filter->count() ? index : -1);
  filterChange();
}

void TForm1::filterChange() {
  const int n = filter->currentIndex();
  // With no entry selected there is no pattern: the list shows everything.
  const bool hasPattern = n >= 0 && static_cast<std::size_t>(2 * n) < FilterList.size();
  Browser->setFilter(hasPattern ? QString::fromStdString(FilterList[2 * n]) + ","
                                : QStringLiteral("*.*,"));
  showFileCount();
}

void TForm1::treeChange() {
  if (SearchRunning) {
    Browser->showFileListTab();
    SearchRunning = false;
  }
  showFileCount();
}

void TForm1::treeClick() {
  if (!Browser->fileListTabActive()) Browser->showFileListTab();
}

void TForm1::upClick() { Browser->up(); }

void TForm1::RefreshFileList() {
  Browser->refresh();
  showFileCount();
}

void TForm1::listActivated(int row) { Browser->open(row); }

void TForm1::listColumnClick(int column) { SortFileList(column); }

void TForm1::SortFileList(int column) {
  Browser->sortBy(column);
  if (column >= 0 && column < 4) Menu.sortItems()[column]->setChecked(true);
}

void TForm1::SetListViewMode(ListViewStyle mode) {
  if (mode == ListViewMode || mode == ListViewStyle::Unset) return;
  ListViewMode = mode;
  Browser->setViewStyle(mode);
  const int n = static_cast<int>(mode);
  Menu.viewItems()[n - 1]->setChecked(true);
  Menu.popupViewItems()[n - 1]->setChecked(true);
}

void TForm1::bviewtypeClick() {
  SetListViewMode(static_cast<ListViewStyle>(static_cast<int>(ListViewMode) % 4 + 1));
}

void TForm1::bnextClick() { Browser->step(true); }

void TForm1::bprevClick() { Browser->step(false); }

void TForm1::ShowFileListsGrids1Click() { Browser->toggleGridLines(); }

// --- Folders menu -----------------------------------------------------------------------------

void TForm1::RebuildFolderMenu() {
  const auto entries =
      favouriteEntries(readFolderList(QFile::encodeName(folderListFile()).toStdString()));
  QMenu* folders = Menu.Folders1Menu;
  for (QAction* a : folders->actions()) {
    folders->removeAction(a);
    a->setObjectName(QString());
    a->deleteLater();
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // "&" would mark an access key: doubled, it shows as itself.
    auto* item = new QAction(
        fromUtf8(favouriteMenuCaption(entries[i])).replace('&', QStringLiteral("&&")), folders);
    item->setObjectName(QStringLiteral("FolderItem%1").arg(i));
    connect(item, &QAction::triggered, this,
            [this, item] { guard([this, item] { OpenFavouriteFolder(item); }); });
    folders->addAction(item);
  }
}

void TForm1::OpenFavouriteFolder(QAction* item) {
  const qsizetype position = Menu.Folders1Menu->actions().indexOf(item);
  const auto lines = readFolderList(QFile::encodeName(folderListFile()).toStdString());
  const auto i = static_cast<std::size_t>(position);
  if (position < 0 || 2 * i + 1 >= lines.size()) {
    RebuildFolderMenu(); // the file lost the entry since the menu was built
    return;
  }
  SetTreePath(fromUtf8(lines[2 * i + 1]));
}

void TForm1::EditFolderList1Click() { Form5->exec(); }

} // namespace quintex
