#include "favourites_dialogs.h"

#include "browser/folder_favourites.h"
#include "platform/data_dir.h"
#include "platform/error_guard.h"
#include "platform/dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quintex {
namespace {

std::string fileName() { return QFile::encodeName(folderListFile()).toStdString(); }
QString fromUtf8(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QPushButton* button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

} // namespace

QString folderListFile() { return dataPath(QStringLiteral("ffolders/folders.txt")); }

TForm5::TForm5(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TForm5"));
  setWindowTitle(QStringLiteral("Edit FoldersList"));
  setModal(true);

  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setHeaderLabels({QStringLiteral("Description"), QStringLiteral("Path")});
  ListView1->setRootIsDecorated(false);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setMinimumSize(420, 220);

  Button1 = button(this, "Button1", "Add");
  bRemove = button(this, "bRemove", "Remove");
  bModify = button(this, "bModify", "Modify");
  Button4 = button(this, "Button4", "Close");
  Button4->setDefault(true);
  bRemove->setEnabled(false);
  bModify->setEnabled(false);

  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {Button1, bRemove, bModify}) buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(Button4);
  auto* main = new QHBoxLayout(this);
  main->addWidget(ListView1, 1);
  main->addLayout(buttons);
  main->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog border

  connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] { ListView1SelectItem(); });
  connect(Button1, &QPushButton::clicked, this,
          [this] { guarded(this, [this] { Button1Click(); }); });
  connect(bRemove, &QPushButton::clicked, this,
          [this] { guarded(this, [this] { bRemoveClick(); }); });
  connect(bModify, &QPushButton::clicked, this,
          [this] { guarded(this, [this] { bModifyClick(); }); });
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
}

void TForm5::setAddDialog(TForm6* form6) {
  form6_ = form6;
  connect(form6, &TForm6::folderAdded, this, [this] {
    if (guarded(this, [this] { FillFolderListView(); })) emit folderListChanged();
  });
}

void TForm5::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  guarded(this, [this] { FillFolderListView(); });
}

void TForm5::FillFolderListView() {
  ListView1->clear();
  const auto entries = favouriteEntries(readFolderList(fileName()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto* item = new QTreeWidgetItem(ListView1);
    item->setText(0, fromUtf8(favouriteListCaption(i, entries[i])));
    item->setText(1, fromUtf8(entries[i].path));
  }
  ListView1->resizeColumnToContents(0);
  ListView1->resizeColumnToContents(1);
}

void TForm5::ListView1SelectItem() {
  const bool selected = !ListView1->selectedItems().isEmpty();
  bRemove->setEnabled(selected);
  bModify->setEnabled(selected);
}

int TForm5::selectedEntry() const {
  const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
  return selected.isEmpty() ? -1 : ListView1->indexOfTopLevelItem(selected.first());
}

void TForm5::Button1Click() {
  if (form6_) form6_->exec();
}

void TForm5::bRemoveClick() {
  const int k = selectedEntry();
  if (k < 0) return;
  auto lines = readFolderList(fileName());
  if (removeFavourite(lines, static_cast<std::size_t>(k))) writeFolderList(fileName(), lines);
  FillFolderListView();
  emit folderListChanged();
}

void TForm5::bModifyClick() {
  const auto answer = dialogs::askText(this, QStringLiteral("Modify Description"),
                                       QStringLiteral("Please input a new Description:"),
                                       QStringLiteral("New Description"));
  if (!answer) {
    emit folderListChanged();
    return;
  }
  if (answer->isEmpty()) return;
  const int k = selectedEntry();
  if (k < 0) return;
  auto lines = readFolderList(fileName());
  if (renameFavourite(lines, static_cast<std::size_t>(k), answer->toStdString()))
    writeFolderList(fileName(), lines);
  FillFolderListView();
  emit folderListChanged();
}

void TForm5::Button4Click() { close(); }

TForm6::TForm6(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TForm6"));
  setWindowTitle(QStringLiteral("Add to folderlist"));
  setModal(true);

  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit2 = new QLineEdit(this);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Edit2->setMinimumWidth(300);
  Button1 = button(this, "Button1", "Select...");
  Button2 = button(this, "Button2", "Add");
  Button3 = button(this, "Button3", "Close");
  Button2->setDefault(true);

  auto* form = new QGridLayout;
  form->addWidget(new QLabel(QStringLiteral("Description:"), this), 0, 0);
  form->addWidget(Edit1, 0, 1);
  form->addWidget(new QLabel(QStringLiteral("Path:"), this), 1, 0);
  form->addWidget(Edit2, 1, 1);
  form->addWidget(Button1, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button2);
  buttons->addWidget(Button3);
  auto* main = new QVBoxLayout(this);
  main->addLayout(form);
  main->addLayout(buttons);
  main->setSizeConstraint(QLayout::SetFixedSize);

  connect(Button1, &QPushButton::clicked, this,
          [this] { guarded(this, [this] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this,
          [this] { guarded(this, [this] { Button2Click(); }); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
}

void TForm6::Button1Click() {
  const auto folder =
      dialogs::pickFolder(this, QStringLiteral("Select Path to search"), QDir::rootPath());
  if (!folder) return;
  Edit2->setText(folder->endsWith('/') ? *folder : *folder + '/');
}

void TForm6::Button2Click() {
  const QString description = Edit1->text();
  if (description.isEmpty()) return;
  const QString path = Edit2->text();
  if (path.isEmpty()) return;
  if (!QFileInfo(path).isDir()) {
    dialogs::showMessage(this, QStringLiteral("Path is invalid."));
    return;
  }
  auto lines = readFolderList(fileName());
  appendFavourite(lines, description.toStdString(), path.toStdString());
  writeFolderList(fileName(), lines);
  emit folderAdded();
}

void TForm6::Button3Click() { close(); }

} // namespace quintex
