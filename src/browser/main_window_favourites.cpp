// The Folders menu: one item per favourite folder; choosing one moves the folder tree there.
#include "app/main_window.h"

#include "browser/favourites_dialogs.h"
#include "browser/folder_favourites.h"

#include <QAction>
#include <QFile>
#include <QMenu>

namespace quintex {
namespace {
QString fromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
} // namespace

void TForm1::RebuildFolderMenu() {
  const auto entries = favouriteEntries(readFolderList(QFile::encodeName(folderListFile()).toStdString()));
  QMenu* folders = findChild<QMenu*>(QStringLiteral("Folders1Menu"));
  for (QAction* a : folders->actions()) {
    folders->removeAction(a);
    a->setObjectName(QString());
    a->deleteLater();
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // "&" would mark an access key: doubled, it shows as itself.
    auto* item = new QAction(fromUtf8(favouriteMenuCaption(entries[i])).replace('&', QStringLiteral("&&")), folders);
    item->setObjectName(QStringLiteral("FolderItem%1").arg(i));
    connect(item, &QAction::triggered, this, [this, item] { guard([this, item] { OpenFavouriteFolder(item); }); });
    folders->addAction(item);
  }
}

void TForm1::OpenFavouriteFolder(QAction* item) {
  QMenu* folders = findChild<QMenu*>(QStringLiteral("Folders1Menu"));
  const qsizetype position = folders->actions().indexOf(item);
  const auto lines = readFolderList(QFile::encodeName(folderListFile()).toStdString());
  const auto i = static_cast<std::size_t>(position);
  if (position < 0 || 2 * i + 1 >= lines.size()) {
    RebuildFolderMenu();  // the file lost the entry since the menu was built
    return;
  }
  SetTreePath(fromUtf8(lines[2 * i + 1]));
}

void TForm1::EditFolderList1Click() { Form5->exec(); }

} // namespace quintex
