/*
 * Asks where and what to extract, and answers with one of two signals. The constructor builds the
 * widgets once, and directory_ is the folder that the tree, the file list and Edit1 are brought
 * into line with, either by SetDirectory or by a move in the tree. run() resets part of the
 * controls, waits for the modal loop or the hook, and reads the choices from the widgets after
 * acceptance. Edit1 may differ from directory_ while the user types; BitBtn1Click settles the two
 * before it accepts.
 */
#include "archive/extract_dialog.h"

#include "platform/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>

namespace quintex {

std::function<int(TfrmExtract&)> TfrmExtract::ExecHook;

TfrmExtract::TfrmExtract(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TfrmExtract"));
  setWindowTitle(QStringLiteral("Extract"));
  setModal(true);

  auto* top = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  top->addLayout(left, 1);
  Label2 = new QLabel(QStringLiteral("Extract &To:"), this);
  Edit1 = new QLineEdit(this);
  Label2->setBuddy(Edit1);
  left->addWidget(Label2);
  left->addWidget(Edit1);
  Label1 = new QLabel(QStringLiteral("Select Folder:"), this);
  left->addWidget(Label1);
  auto* lists = new QHBoxLayout;
  left->addLayout(lists, 1);

  dirModel_ = new QFileSystemModel(this);
  dirModel_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  dirModel_->setRootPath(QDir::rootPath());
  DirectoryListBox1 = new QTreeView(this);
  DirectoryListBox1->setModel(dirModel_);
  for (int c = 1; c < dirModel_->columnCount(); ++c) DirectoryListBox1->hideColumn(c);
  DirectoryListBox1->header()->hide();
  lists->addWidget(DirectoryListBox1, 1);

  fileModel_ = new QFileSystemModel(this);
  fileModel_->setFilter(QDir::Files);
  FileListBox1 = new QListView(this);
  FileListBox1->setModel(fileModel_);
  lists->addWidget(FileListBox1, 1);

  auto* right = new QVBoxLayout;
  top->addLayout(right);
  BitBtn1 = new QPushButton(QStringLiteral("&Extract"), this);
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
  Button3 = new QPushButton(QStringLiteral("&New Folder"), this);
  Button3->setToolTip(QStringLiteral("Create new folder"));
  right->addWidget(BitBtn1);
  right->addWidget(BitBtn2);
  right->addWidget(Button3);
  auto* group = new QGroupBox(QStringLiteral("Extract"), this);
  auto* gl = new QVBoxLayout(group);
  SelectedFiles = new QRadioButton(QStringLiteral("&Selected Files"), group);
  AllFiles = new QRadioButton(QStringLiteral("&All Files"), group);
  gl->addWidget(SelectedFiles);
  gl->addWidget(AllFiles);
  right->addWidget(group);
  CheckBox1 = new QCheckBox(QStringLiteral("&Restore Original Folders"), this);
  CheckBox1->setChecked(true);
  CheckBox2 = new QCheckBox(QStringLiteral("&Confirm file overwrites"), this);
  CheckBox2->setChecked(true);
  right->addWidget(CheckBox1);
  right->addWidget(CheckBox2);
  right->addWidget(new QLabel(QStringLiteral("DateAttribute:"), this));
  ComboBox1 = new QComboBox(this);
  ComboBox1->addItems(
      {QStringLiteral("FileDate"), QStringLiteral("SystemDate"), QStringLiteral("MaxFileDate")});
  ComboBox1->setCurrentIndex(0);
  right->addWidget(ComboBox1);
  right->addStretch(1);

  // The connection has to follow setModel(), which gives the view a new selection model.
  connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& index) {
            if (!index.isValid()) return;
            const QString folder = dirModel_->filePath(index);
            // SetDirectory stores directory_ before it moves the current row, so the change it
            // causes ends here when the paths agree, and Edit1 is not rewritten halfway.
            if (folder == directory_) return;
            directory_ = folder;
            // setRootPath() returns the folder's index in fileModel_; an index of dirModel_ would
            // not be valid in this list.
            FileListBox1->setRootIndex(fileModel_->setRootPath(folder));
            Edit1->setText(folder);
          });
  // "&Selected Files" means nothing without a selected row: back to "&All Files".
  connect(SelectedFiles, &QRadioButton::toggled, this, [this](bool on) {
    // Checking AllFiles unchecks SelectedFiles, so this handler runs once more with on false and
    // stops.
    if (on && !hasSelection_) AllFiles->setChecked(true);
  });
  connect(BitBtn1, &QPushButton::clicked, this, &TfrmExtract::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button3, &QPushButton::clicked, this, &TfrmExtract::Button3Click);

  SetDirectory(QDir::currentPath());
  resize(560, 360);
}

QString TfrmExtract::Directory() const { return directory_; }

// Works on the cleaned path: "/data/a/../b/" becomes "/data/b". A folder the tree model cannot
// find leaves the tree's current row alone, while directory_ and Edit1 still take the new path.
void TfrmExtract::SetDirectory(const QString& folder) {
  const QString clean = QDir::cleanPath(folder);
  directory_ = clean;
  FileListBox1->setRootIndex(fileModel_->setRootPath(clean));
  const QModelIndex index = dirModel_->index(clean);
  if (index.isValid()) {
    DirectoryListBox1->setCurrentIndex(index);
    DirectoryListBox1->scrollTo(index);
  }
  Edit1->setText(clean);
}

// Before the first activate() neither button is checked, which also reads as 1.
int TfrmExtract::RadioIndex() const { return SelectedFiles->isChecked() ? 0 : 1; }

// Text typed but not accepted last time is dropped in favour of directory_; the check boxes and
// the date choice keep their state. hasSelection_ must be current by now, since the toggled
// handler reads it too.
void TfrmExtract::activate() {
  const bool any = hasSelection_;
  (any ? SelectedFiles : AllFiles)->setChecked(true);
  Edit1->setText(directory_);
  Edit1->selectAll();
  Edit1->setFocus();
}

void TfrmExtract::run() {
  activate();
  int result = QDialog::Rejected;
  if (ExecHook) {
    result = ExecHook(*this);
  } else {
    // Screen centre minus half the dialog gives the top left corner: a 1920x1040 area at 0,0 and a
    // 560x360 dialog give 959-279=680 and 519-179=340.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    result = exec();
  }
  if (result != QDialog::Accepted) {
    emit cancelled();
    return;
  }
  ExtractChoice choice;
  choice.destination = Edit1->text();
  choice.selectedFiles = RadioIndex() == 0;
  choice.restoreFolders = CheckBox1->isChecked();
  choice.confirmOverwrites = CheckBox2->isChecked();
  choice.dateAttribute = ComboBox1->currentIndex();
  emit extractChosen(choice);
}

// Empty text leaves the dialog open. The && makes the folder only after a yes; a no and a failed
// mkpath() both end at the message, with the dialog still open for another try.
void TfrmExtract::BitBtn1Click() {
  const QString text = Edit1->text();
  if (text.isEmpty()) return;
  if (QFileInfo(text).isDir()) {
    SetDirectory(text);
    accept();
    return;
  }
  // A folder that does not exist yet is made on request.
  if (dialogs::askYesNo(this, QStringLiteral("Extract"),
                        text + QStringLiteral(" does not exist.\n\nCreate it?")) &&
      QDir().mkpath(text)) {
    SetDirectory(text);
    accept();
    return;
  }
  dialogs::showMessage(this, text + QStringLiteral("...not found."));
  Edit1->setFocus();
}

void TfrmExtract::Button3Click() {
  const auto name =
      dialogs::askText(this, QStringLiteral("Create New Folder"),
                       QStringLiteral("New folder name:"), QStringLiteral("NewFolder"));
  if (!name || name->isEmpty()) return;
  // The folder typed in "Extract &To:" (the folder list's one unless the user typed another).
  const QString typed = Edit1->text().trimmed();
  const QString parent = typed.isEmpty() ? directory_ : QDir::cleanPath(typed);
  // A root such as "/" already ends in a slash, and a second one would give "//NewFolder".
  const QString base = parent + (parent.endsWith('/') ? QString() : QStringLiteral("/")) + *name;
  // Numbered from the base name: NewFolder, NewFolder1, NewFolder2, ...
  QString path = base;
  // Files count as taken names too. With NewFolder and NewFolder1 present, n=1 finds NewFolder1 in
  // use and the next step settles on NewFolder2.
  for (int n = 1; QFileInfo::exists(path); ++n) path = base + QString::number(n);
  QDir().mkpath(path);
  SetDirectory(path);
}

} // namespace quintex
