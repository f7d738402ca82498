/*
 * Builds a dialog that lists one folder's files and renames the selected ones, either by letter
 * case or by a new extension. The folder tree, the filter and SetDirectory all lead to
 * ReadFileList, which fills the list from directory_. Each execute button hands runBatch a
 * function from old name to new name; runBatch collects the selection, renames file by file
 * through tools::renameWithoutReplacing and reads the list again. The example labels show the same
 * naming rules without touching a file. Widgets must exist before their signals are connected, and
 * both must be done before the first SetDirectory.
 */
#include "tools/rename/rename_dialog.h"

#include "platform/dialogs.h"
#include "tools/rename/rename_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>

namespace quintex {
namespace {

// Each row holds the text shown and the pattern list stored as the item's data, which ReadFileList
// passes to matchesFilter. The first row is the one selected at the start.
constexpr const char* kFilters[][2] = {
    {"All files (*.*)", "*.*"},
    {"html(*.htm,*.html)", "*.htm;*.html"},
    {"text(*.txt)", "*.txt"},
    {"asp(*.asp)", "*.asp"},
};

QLabel* blueLabel(const char* name, const char* text, QWidget* parent) {
  auto* l = new QLabel(QString::fromLatin1(text), parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setStyleSheet(QStringLiteral("color: blue;"));
  return l;
}

QLabel* progressLabel(const char* name, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  // The label shows file names, which may contain characters such as "<b>"; plain text keeps Qt
  // from rendering them as markup.
  l->setTextFormat(Qt::PlainText);
  return l;
}

// Letter case by the system locale, so accented letters change too.
tools::CaseMapper localeMapper() {
  // The first function upper-cases and the second lower-cases, in the order of CaseMapper's
  // fields. A string_view has no terminating zero, and the first-letter mode passes pieces of a
  // name, so the size must go along with the pointer.
  return {[](std::string_view s) {
            return QLocale::system()
                .toUpper(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())))
                .toStdString();
          },
          [](std::string_view s) {
            return QLocale::system()
                .toLower(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())))
                .toStdString();
          }};
}

QPushButton* executeButton(const char* name, QWidget* parent) {
  auto* b = new QPushButton(QStringLiteral("Execute the modification"), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

} // namespace

TfrmRenamer::TfrmRenamer(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TfrmRenamer"));
  setWindowTitle(QStringLiteral("FileName Manager"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  // Left: folder tree, filter and the folder's files.
  dirModel_ = new QFileSystemModel(this);
  // Without QDir::Files the tree holds folders only; the files go to the list beside it.
  dirModel_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives | QDir::Hidden);
  // The model fetches nothing until a root path is set.
  dirModel_->setRootPath(QDir::rootPath());
  DirectoryListBox1 = new QTreeView(this);
  DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
  DirectoryListBox1->setModel(dirModel_);
  // Column 0 is the name; the model's other columns are hidden.
  for (int c = 1; c < dirModel_->columnCount(); ++c) DirectoryListBox1->hideColumn(c);
  DirectoryListBox1->header()->hide();
  FilterComboBox1 = new QComboBox(this);
  FilterComboBox1->setObjectName(QStringLiteral("FilterComboBox1"));
  for (const auto& f : kFilters)
    FilterComboBox1->addItem(QString::fromLatin1(f[0]), QString::fromLatin1(f[1]));
  FileListBox1 = new QListWidget(this);
  FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
  FileListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* left = new QVBoxLayout;
  auto* lists = new QHBoxLayout;
  lists->addWidget(DirectoryListBox1, 1);
  auto* fileSide = new QVBoxLayout;
  fileSide->addWidget(FileListBox1, 1);
  fileSide->addWidget(FilterComboBox1);
  lists->addLayout(fileSide, 1);
  left->addLayout(lists, 1);

  // Right: the two pages.
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  // The page is created without a parent because addTab hands it to the tab widget, which then
  // owns it.
  auto* tab1 = new QWidget;
  tab1->setObjectName(QStringLiteral("TabSheet1"));
  auto* nameField = new QGroupBox(QStringLiteral(" Name field "), tab1);
  CheckBox1 = new QCheckBox(QStringLiteral("Main file name"), nameField);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setChecked(true);
  CheckBox2 = new QCheckBox(QStringLiteral("Extention name"), nameField);
  CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
  auto* nf = new QVBoxLayout(nameField);
  nf->addWidget(CheckBox1);
  nf->addWidget(CheckBox2);
  auto* caseGroup = new QGroupBox(QStringLiteral("Upper/Lower Case"), tab1);
  RadioButton7 = new QRadioButton(QStringLiteral("Capital"), caseGroup);
  RadioButton7->setObjectName(QStringLiteral("RadioButton7"));
  RadioButton8 = new QRadioButton(QStringLiteral("Small letter"), caseGroup);
  RadioButton8->setObjectName(QStringLiteral("RadioButton8"));
  RadioButton9 = new QRadioButton(QStringLiteral("1st letter capital"), caseGroup);
  RadioButton9->setObjectName(QStringLiteral("RadioButton9"));
  RadioButton9->setChecked(true);
  auto* cg = new QVBoxLayout(caseGroup);
  cg->addWidget(RadioButton7);
  cg->addWidget(RadioButton8);
  cg->addWidget(RadioButton9);
  auto* example1 = new QGroupBox(QStringLiteral("Example"), tab1);
  Label5 = blueLabel("Label5", "exAmple.ext", example1);
  // Fixed text that must agree with the defaults above, since CaseExampleChange first runs on a
  // click: main name checked and first letter capital turn "exAmple.ext" into "Example.ext".
  Label6 = blueLabel("Label6", "Example.ext", example1);
  auto* e1 = new QGridLayout(example1);
  e1->addWidget(new QLabel(QStringLiteral("Old name:"), example1), 0, 0);
  e1->addWidget(Label5, 0, 1);
  e1->addWidget(new QLabel(QStringLiteral("New name:"), example1), 1, 0);
  e1->addWidget(Label6, 1, 1);
  Button5 = executeButton("Button5", tab1);
  Label12 = progressLabel("Label12", tab1);
  auto* t1 = new QVBoxLayout(tab1);
  t1->addWidget(nameField);
  t1->addWidget(caseGroup);
  t1->addWidget(example1);
  t1->addWidget(Button5);
  t1->addWidget(Label12);
  t1->addStretch(1);
  PageControl1->addTab(tab1, QStringLiteral("Upper/Lower Case"));

  auto* tab2 = new QWidget;
  tab2->setObjectName(QStringLiteral("TabSheet2"));
  auto* textGroup = new QGroupBox(QStringLiteral("Text used to replace"), tab2);
  Edit1 = new QLineEdit(QStringLiteral("aaa"), textGroup);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  auto* tg = new QHBoxLayout(textGroup);
  tg->addWidget(new QLabel(QStringLiteral("Text"), textGroup));
  tg->addWidget(Edit1);
  auto* example2 = new QGroupBox(QStringLiteral("Example"), tab2);
  Label8 = blueLabel("Label8", "exAmple.ext", example2);
  // Must agree with Edit1's initial "aaa", which is set before textChanged is connected and so
  // does not update this label.
  Label10 = blueLabel("Label10", "exAmple.aaa", example2);
  auto* e2 = new QGridLayout(example2);
  e2->addWidget(new QLabel(QStringLiteral("Old name:"), example2), 0, 0);
  e2->addWidget(Label8, 0, 1);
  e2->addWidget(new QLabel(QStringLiteral("New name:"), example2), 1, 0);
  e2->addWidget(Label10, 1, 1);
  Button6 = executeButton("Button6", tab2);
  Label11 = progressLabel("Label11", tab2);
  auto* t2 = new QVBoxLayout(tab2);
  t2->addWidget(textGroup);
  t2->addWidget(example2);
  t2->addWidget(Button6);
  t2->addWidget(Label11);
  t2->addStretch(1);
  PageControl1->addTab(tab2, QStringLiteral("Ext name batch modify"));

  auto* top = new QHBoxLayout(this);
  top->addLayout(left, 1);
  top->addWidget(PageControl1);

  // The clicked signal comes from clicks and not from setChecked, so code that sets these buttons
  // itself has to call CaseExampleChange to refresh the example.
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
           CheckBox1, CheckBox2, RadioButton7, RadioButton8, RadioButton9})
    connect(b, &QAbstractButton::clicked, this, [this] { CaseExampleChange(); });
  connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
  connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
  connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
  connect(FilterComboBox1, &QComboBox::currentIndexChanged, this, [this] { ReadFileList(); });
  // Setting a model gives the view a new selection model, so this connection has to come after
  // setModel and would be lost if the model were set again.
  connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& index) {
            if (!index.isValid()) return;
            const QString folder = dirModel_->filePath(index);
            // SetDirectory stores directory_ before it moves the tree's current index, so the
            // signal it causes stops here and the folder is not read twice.
            if (folder == directory_) return;
            directory_ = folder;
            ReadFileList();
          });

  SetDirectory(QDir::homePath());
  resize(720, 420);
}

// A folder the model has no index for leaves the tree where it was, but directory_ still changes
// and the list is read from it; if the folder does not exist, the list ends up empty.
void TfrmRenamer::SetDirectory(const QString& folder) {
  directory_ = QDir::cleanPath(folder);
  const QModelIndex index = dirModel_->index(directory_);
  if (index.isValid()) {
    DirectoryListBox1->setCurrentIndex(index);
    DirectoryListBox1->scrollTo(index);
  }
  ReadFileList();
}

// Names in `select` that the folder no longer has, or that the filter rejects, are dropped
// silently: after "a.txt" becomes "a.aaa" under the "*.txt" filter, the file is no longer listed.
void TfrmRenamer::ReadFileList(const QStringList& select) {
  const std::string patterns = FilterComboBox1->currentData().toString().toStdString();
  const QStringList names =
      QDir(directory_).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  FileListBox1->clear();
  for (const QString& name : names) {
    if (!tools::matchesFilter(name.toStdString(), patterns)) continue;
    // The constructor appends the item to the list, which owns it. This must precede setSelected,
    // because an item outside a list has no selection to change.
    auto* item = new QListWidgetItem(name, FileListBox1);
    if (select.contains(name)) item->setSelected(true);
  }
}

// The numbers are the values of tools::CaseMode, to which the callers cast them, so the two must
// change together. With neither of the first two buttons checked the result is 3, first letter
// capital.
int TfrmRenamer::caseMode() const {
  if (RadioButton7->isChecked()) return 1;
  if (RadioButton8->isChecked()) return 2;
  return 3;
}

void TfrmRenamer::CaseExampleChange() {
  // With both boxes checked, "Capital" gives "EXAMPLE.EXT"; in first-letter mode the extension
  // stays as it is even when its box is checked.
  const std::string example =
      tools::caseChangedName("exAmple.ext", CheckBox1->isChecked(), CheckBox2->isChecked(),
                             static_cast<tools::CaseMode>(caseMode()), localeMapper());
  Label6->setText(QString::fromStdString(example));
}

// Repeats the rule of extensionReplacedName, main name plus "." plus text, and has to follow it if
// that rule changes. An empty text leaves "exAmple.".
void TfrmRenamer::Edit1Change() { Label10->setText(QStringLiteral("exAmple.") + Edit1->text()); }

QStringList TfrmRenamer::selectedNames() const {
  QStringList names;
  for (int i = 0; i < FileListBox1->count(); ++i) {
    if (FileListBox1->item(i)->isSelected()) names << FileListBox1->item(i)->text();
  }
  return names;
}

void TfrmRenamer::runBatch(QLabel* label, const std::function<QString(const QString&)>& rename) {
  // The names first, so that the renames do not disturb the selection being read.
  const QStringList names = selectedNames();
  if (names.isEmpty()) return;
  // The rename works on the bytes of a path, so folder and names are converted to the encoding Qt
  // uses for file names.
  const std::string folder = QFile::encodeName(directory_).toStdString();
  int ok = 0, failed = 0;
  QStringList renamed;
  for (const QString& name : names) {
    const QString newName = rename(name);
    const auto outcome = tools::renameWithoutReplacing(
        folder, QFile::encodeName(name).toStdString(), QFile::encodeName(newName).toStdString());
    // An unchanged name counts as ok. A failed file keeps its old name in `renamed`, so that the
    // list read afterwards selects it again, and the batch goes on with the next file.
    if (outcome == tools::RenameOutcome::Failed) {
      ++failed;
      renamed << name;
    } else {
      ++ok;
      renamed << newName;
    }
    label->setText(QStringLiteral("%1->%2\n%3files renamed ok.  %4 failed.")
                       .arg(name, newName)
                       .arg(ok)
                       .arg(failed));
  }
  dialogs::showMessage(this, QStringLiteral("Rename OK!"));
  // The list shows the names as they are now, with the batch's files still selected.
  ReadFileList(renamed);
}

void TfrmRenamer::Button5Click() {
  // The settings are read once, so every file of the batch gets the same change. Capturing them by
  // reference is sound because runBatch calls the function only before it returns.
  const bool mainName = CheckBox1->isChecked(), extension = CheckBox2->isChecked();
  const auto mode = static_cast<tools::CaseMode>(caseMode());
  const tools::CaseMapper mapper = localeMapper();
  runBatch(Label12, [&](const QString& name) {
    return QString::fromStdString(
        tools::caseChangedName(name.toStdString(), mainName, extension, mode, mapper));
  });
}

void TfrmRenamer::Button6Click() {
  const std::string text = Edit1->text().toStdString();
  // Only the part after the last dot is replaced: with "aaa", "archive.tar.gz" becomes
  // "archive.tar.aaa", and ".bashrc", which has no extension, becomes ".bashrc.aaa". A text
  // containing "/" makes each rename fail.
  runBatch(Label11, [&](const QString& name) {
    return QString::fromStdString(tools::extensionReplacedName(name.toStdString(), text));
  });
}

} // namespace quintex
