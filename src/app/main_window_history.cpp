// The history of shown files: kept in memory, listed in the File menu, stored at exit.
#include "main_window.h"

#include "app/history_store.h"

#include <QAction>
#include <QMenu>

namespace quintex {
namespace {
// "Normal", "Ascii", "Hex", separator, "&Previous file", "&Next file", separator, "E&xit".
constexpr int kFixedFileItems = 8;
constexpr int kFirstHistoryPosition = 7;
} // namespace

void TForm1::LoadHistory() {
  loadHistory(History);
  RebuildHistoryMenu();
}

void TForm1::SaveHistory() {
  // A store that cannot be written loses this run's history; closing goes on.
  saveHistory(History);
}

void TForm1::AddToHistory(const QString& path) { History.add(path.toStdString()); }

void TForm1::RebuildHistoryMenu() {
  QList<QAction*> items = Menu.File1->actions();
  for (int i = kFirstHistoryPosition; i < kFirstHistoryPosition + items.size() - kFixedFileItems;
       ++i) {
    Menu.File1->removeAction(items[i]);
    items[i]->setObjectName({}); // gone for findChild at once; deleted once its click returns
    items[i]->deleteLater();
  }
  QAction* exit = Menu.Exit1;
  const auto& entries = History.entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The caption is "&<n>:<path>"; an "&" inside the path is doubled so it shows as itself.
    QString path = QString::fromStdString(entries[i]);
    auto* item = new QAction(
        QStringLiteral("&%1:%2").arg(i + 1).arg(QString(path).replace('&', QStringLiteral("&&"))),
        Menu.File1);
    item->setObjectName(QStringLiteral("HistoryItem%1").arg(i));
    item->setData(path);
    connect(item, &QAction::triggered, this,
            [this, item] { guard([&] { HistoryFileClick(item); }); });
    Menu.File1->insertAction(exit, item);
  }
  if (!entries.empty()) {
    QAction* sep = new QAction(Menu.File1);
    sep->setSeparator(true);
    sep->setObjectName(QStringLiteral("HistorySeparator"));
    Menu.File1->insertAction(exit, sep);
  }
}

void TForm1::HistoryFileClick(QAction* item) {
  // The item carries its path: the caption doubles any "&" of the path to show it as itself,
  // so cutting the caption's first three characters would not give the path back.
  OpenFile(item->data().toString());
  SelectFilter(0);
}

} // namespace quintex
