// The file name manager: examples, the case change and the extension replacement over real
// files, the progress line and message, the refreshed list.
#include "tool_dialogs_fixture.h"
#include "tools/rename/rename_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace quintex::test {
namespace {

QSet<QString> asSet(const QStringList& list) { return QSet<QString>(list.begin(), list.end()); }

class Renamer : public ToolDialogTest {
protected:
  TfrmRenamer& open() {
    start();
    folder = work() + "/files";
    QDir().mkpath(folder);
    return *window->frmRenamer;
  }
  void create(const QStringList& names) {
    for (const QString& n : names) {
      QFile f(folder + "/" + n);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(n.toUtf8());
    }
  }
  QStringList onDisk() const {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }
  QStringList listed(const TfrmRenamer& d, bool selectedOnly = false) const {
    QStringList out;
    for (int i = 0; i < d.FileListBox1->count(); ++i) {
      if (!selectedOnly || d.FileListBox1->item(i)->isSelected())
        out << d.FileListBox1->item(i)->text();
    }
    return out;
  }
  void select(TfrmRenamer& d, const QStringList& names) {
    d.FileListBox1->clearSelection();
    for (int i = 0; i < d.FileListBox1->count(); ++i) {
      if (names.contains(d.FileListBox1->item(i)->text()))
        d.FileListBox1->item(i)->setSelected(true);
    }
  }
  QString folder;
};

TEST_F(Renamer, ExamplesFollowEveryClickAndEdit) {
  TfrmRenamer& d = open();
  EXPECT_EQ(d.windowTitle(), "FileName Manager");
  EXPECT_EQ(d.Label5->text(), "exAmple.ext");
  EXPECT_EQ(d.Label6->text(), "Example.ext");
  QTest::mouseClick(d.CheckBox2, Qt::LeftButton); // extension too: 1st capital leaves it
  EXPECT_EQ(d.Label6->text(), "Example.ext");
  QTest::mouseClick(d.RadioButton7, Qt::LeftButton);
  EXPECT_EQ(d.Label6->text(), "EXAMPLE.EXT");
  QTest::mouseClick(d.CheckBox1, Qt::LeftButton);
  EXPECT_EQ(d.Label6->text(), "exAmple.EXT");
  QTest::mouseClick(d.RadioButton8, Qt::LeftButton);
  EXPECT_EQ(d.Label6->text(), "exAmple.ext");
  QTest::mouseClick(d.CheckBox1, Qt::LeftButton);
  EXPECT_EQ(d.Label6->text(), "example.ext");

  EXPECT_EQ(d.Edit1->text(), "aaa");
  EXPECT_EQ(d.Label8->text(), "exAmple.ext");
  EXPECT_EQ(d.Label10->text(), "exAmple.aaa");
  d.Edit1->clear();
  EXPECT_EQ(d.Label10->text(), "exAmple.");
  QTest::keyClicks(d.Edit1, "Md");
  EXPECT_EQ(d.Label10->text(), "exAmple.Md");
}

TEST_F(Renamer, ListShowsHiddenFilesNoFoldersAndFollowsTheFilter) {
  TfrmRenamer& d = open();
  create({"noext", ".hidden", "Page.HTM", "b.html", "c.txt", "d.asp"});
  QDir().mkpath(folder + "/sub.txt");
  d.SetDirectory(folder);
  const QStringList all{".hidden", "b.html", "c.txt", "d.asp", "noext", "Page.HTM"};
  EXPECT_EQ(asSet(listed(d)), asSet(all));
  QStringList patterns;
  for (int i = 0; i < d.FilterComboBox1->count(); ++i)
    patterns << d.FilterComboBox1->itemText(i) + "|" + d.FilterComboBox1->itemData(i).toString();
  EXPECT_EQ(patterns.join('|'),
            "All files (*.*)|*.*|html(*.htm,*.html)|*.htm;*.html|"
            "text(*.txt)|*.txt|asp(*.asp)|*.asp");
  d.FilterComboBox1->setCurrentIndex(1);
  EXPECT_EQ(asSet(listed(d)), (QSet<QString>{"b.html", "Page.HTM"}));
  d.FilterComboBox1->setCurrentIndex(2);
  EXPECT_EQ(listed(d), QStringList{"c.txt"});
}

struct RenameCase {
  const char* what;
  QStringList files;    // in the folder before
  QStringList selected; // selected in the list
  bool extensionPage;   // false: case change (Button5), true: extension (Button6)
  bool mainName, extension;
  int mode; // 1 Capital, 2 Small letter, 3 1st letter capital
  const char* text;
  QStringList after;    // in the folder afterwards
  const char* progress; // the page's progress line
};

TEST_F(Renamer, Batches) {
  const RenameCase cases[] = {
      {"1st capital",
       {"README", "a"},
       {"README"},
       false,
       true,
       false,
       3,
       "",
       {"a", "Readme"},
       "README->Readme\n1files renamed ok.  0 failed."},
      {"one letter",
       {"a"},
       {"a"},
       false,
       true,
       true,
       3,
       "",
       {"A"},
       "a->A\n1files renamed ok.  0 failed."},
      {"1st capital keeps the extension",
       {"notes.TXT"},
       {"notes.TXT"},
       false,
       true,
       true,
       3,
       "",
       {"Notes.TXT"},
       "notes.TXT->Notes.TXT\n1files renamed ok.  0 failed."},
      {"capitals, last dot",
       {"archive.tar.gz"},
       {"archive.tar.gz"},
       false,
       true,
       true,
       1,
       "",
       {"ARCHIVE.TAR.GZ"},
       "archive.tar.gz->ARCHIVE.TAR.GZ\n1files renamed ok.  0 failed."},
      {"extension only",
       {"archive.tar.gz"},
       {"archive.tar.gz"},
       false,
       false,
       true,
       1,
       "",
       {"archive.tar.GZ"},
       "archive.tar.gz->archive.tar.GZ\n1files renamed ok.  0 failed."},
      {"accented letters",
       {"\u00e9t\u00e9.txt"},
       {"\u00e9t\u00e9.txt"},
       false,
       true,
       false,
       1,
       "",
       {"\u00c9T\u00c9.txt"},
       "\u00e9t\u00e9.txt->\u00c9T\u00c9.txt\n1files renamed ok.  0 failed."},
      {"small letters, no extension",
       {"MAKEFILE"},
       {"MAKEFILE"},
       false,
       true,
       true,
       2,
       "",
       {"makefile"},
       "MAKEFILE->makefile\n1files renamed ok.  0 failed."},
      {"unchanged name counts as ok",
       {"Readme"},
       {"Readme"},
       false,
       true,
       false,
       3,
       "",
       {"Readme"},
       "Readme->Readme\n1files renamed ok.  0 failed."},
      {"case target is another file",
       {"a.txt", "A.txt"},
       {"a.txt"},
       false,
       true,
       false,
       1,
       "",
       {"A.txt", "a.txt"},
       "a.txt->A.txt\n0files renamed ok.  1 failed."},
      {"hidden file",
       {".bashrc"},
       {".bashrc"},
       true,
       true,
       false,
       3,
       "aaa",
       {".bashrc.aaa"},
       ".bashrc->.bashrc.aaa\n1files renamed ok.  0 failed."},
      {"extension replaced",
       {"archive.tar.gz"},
       {"archive.tar.gz"},
       true,
       true,
       false,
       3,
       "aaa",
       {"archive.tar.aaa"},
       "archive.tar.gz->archive.tar.aaa\n1files renamed ok.  0 failed."},
      {"extension appended",
       {"noext"},
       {"noext"},
       true,
       true,
       false,
       3,
       "aaa",
       {"noext.aaa"},
       "noext->noext.aaa\n1files renamed ok.  0 failed."},
      {"empty text",
       {"x.txt"},
       {"x.txt"},
       true,
       true,
       false,
       3,
       "",
       {"x."},
       "x.txt->x.\n1files renamed ok.  0 failed."},
      {"target exists",
       {"a.txt", "a.aaa"},
       {"a.txt"},
       true,
       true,
       false,
       3,
       "aaa",
       {"a.aaa", "a.txt"},
       "a.txt->a.aaa\n0files renamed ok.  1 failed."},
      {"slash in the text",
       {"x.txt"},
       {"x.txt"},
       true,
       true,
       false,
       3,
       "../y",
       {"x.txt"},
       "x.txt->x.../y\n0files renamed ok.  1 failed."},
      {"several in list order",
       {"a.txt", "b.txt", "c.txt", "a.aaa"},
       {"c.txt", "a.txt", "b.txt"},
       true,
       true,
       false,
       3,
       "aaa",
       {"a.aaa", "a.txt", "b.aaa", "c.aaa"},
       "c.txt->c.aaa\n2files renamed ok.  1 failed."},
  };
  TfrmRenamer& d = open();
  for (const RenameCase& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    create(c.files);
    d.SetDirectory(folder);
    select(d, c.selected);
    d.Label11->clear();
    d.Label12->clear();
    d.CheckBox1->setChecked(c.mainName);
    d.CheckBox2->setChecked(c.extension);
    (c.mode == 1   ? d.RadioButton7
     : c.mode == 2 ? d.RadioButton8
                   : d.RadioButton9)
        ->setChecked(true);
    d.Edit1->setText(QString::fromUtf8(c.text));
    messages.clear();
    QTest::mouseClick(c.extensionPage ? d.Button6 : d.Button5, Qt::LeftButton);
    QStringList after = c.after;
    after.sort();
    EXPECT_EQ(onDisk(), after);
    EXPECT_EQ((c.extensionPage ? d.Label11 : d.Label12)->text(), QString::fromUtf8(c.progress));
    EXPECT_EQ((c.extensionPage ? d.Label12 : d.Label11)->text(), "");
    EXPECT_EQ(messages, QStringList{"Quintex: Rename OK!"});
    // The list is read again, the batch's files selected under their names of now.
    EXPECT_EQ(asSet(listed(d)), asSet(after));
    EXPECT_EQ(listed(d, true).size(), c.selected.size());
  }
}

TEST_F(Renamer, NothingSelectedDoesNothing) {
  TfrmRenamer& d = open();
  create({"a.txt"});
  d.SetDirectory(folder);
  QTest::mouseClick(d.Button5, Qt::LeftButton);
  QTest::mouseClick(d.Button6, Qt::LeftButton);
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(onDisk(), QStringList{"a.txt"});
  EXPECT_EQ(d.Label12->text(), "");
}

TEST_F(Renamer, MenuShowsTheDialogModal) {
  open();
  ASSERT_TRUE(withModal<TfrmRenamer>("FileNamemanager1", [&](TfrmRenamer& d) {
    EXPECT_TRUE(d.isModal());
    EXPECT_EQ(&d, window->frmRenamer);
  }));
}

} // namespace
} // namespace quintex::test
