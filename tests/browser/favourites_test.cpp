// The Folders menu, the folder list editor and its add dialog.
#include "browser_fixture.h"

#include "browser/favourites_dialogs.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace quintex;
using quintex::test::BrowserTest;

namespace {

class FavouritesTest : public BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    dialogs::Overrides o;
    o.pickFolder = [this](QWidget*, const QString& caption, const QString&) {
      asked << caption;
      return pickedFolder;
    };
    o.askText = [this](QWidget*, const QString& caption, const QString& prompt,
                       const QString& text) {
      asked << caption + "|" + prompt + "|" + text;
      return answer;
    };
    o.information = [this](const QString&, const QString& text) { messages << text; };
    dialogs::setOverrides(o);
  }
  void TearDown() override {
    dialogs::setOverrides({});
    BrowserTest::TearDown();
  }

  void writeFolders(const QByteArray& body) { writeDataFile("ffolders/folders.txt", body); }
  QByteArray folders() const {
    QFile f(dataFile("ffolders/folders.txt"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  static QStringList menuCaptions(const TForm1& w) {
    QStringList out;
    for (const QAction* a : w.findChild<QMenu*>("Folders1Menu")->actions()) out << a->text();
    return out;
  }
  static QStringList rows(const TForm5* f) {
    QStringList out;
    for (int i = 0; i < f->ListView1->topLevelItemCount(); ++i)
      out << f->ListView1->topLevelItem(i)->text(0) + " " + f->ListView1->topLevelItem(i)->text(1);
    return out;
  }

  std::optional<QString> pickedFolder, answer;
  QStringList asked, messages;
};

} // namespace

TEST_F(FavouritesTest, MenuListsEntriesAndChoosingOneMovesTheTree) {
  const QString mp3 = makeFolder("Mp3") + "/";
  const QString docs = makeFolder("A & B");
  writeFolders("Music\r\n" + QFile::encodeName(mp3) + "\r\nDocs\r\n" + QFile::encodeName(docs) +
               "\r\nodd\r\n");
  makeFile("Mp3/song.mp3");
  TForm1& w = startIn("");
  EXPECT_EQ(menuCaptions(w),
            (QStringList{"Music-" + mp3, "Docs-" + QString(docs).replace("&", "&&")}));
  w.findChild<QMenu*>("Folders1Menu")->actions()[0]->trigger();
  EXPECT_EQ(w.TreePath(), work() + "/Mp3");
  EXPECT_EQ(shownNames(w), QStringList{"song.mp3"});
  w.findChild<QMenu*>("Folders1Menu")->actions()[1]->trigger();
  EXPECT_EQ(w.TreePath(), docs);
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(FavouritesTest, AFolderThatIsGoneIsReportedByTheTree) {
  writeFolders("Gone\r\n/no/such/folder/\r\n");
  TForm1& w = startIn("");
  w.findChild<QMenu*>("Folders1Menu")->actions()[0]->trigger();
  EXPECT_EQ(errors, QStringList{"Error setting path: \"/no/such/folder/\""});
}

TEST_F(FavouritesTest, EditorNumbersEntriesAndRemovingTheSecondOfThreeRenumbers) {
  writeFolders("One\r\n/1/\r\nTwo\r\n/2/\r\nThree\r\n/3/\r\n");
  TForm1& w = startIn("");
  TForm5* f = w.Form5;
  ASSERT_NE(f, nullptr);
  f->show();
  EXPECT_EQ(f->windowTitle(), "Edit FoldersList");
  EXPECT_EQ(f->ListView1->headerItem()->text(0), "Description");
  EXPECT_EQ(f->ListView1->headerItem()->text(1), "Path");
  EXPECT_EQ(rows(f), (QStringList{"1:One /1/", "2:Two /2/", "3:Three /3/"}));
  EXPECT_FALSE(f->bRemove->isEnabled());
  EXPECT_FALSE(f->bModify->isEnabled());
  f->ListView1->setCurrentItem(f->ListView1->topLevelItem(1));
  EXPECT_TRUE(f->bRemove->isEnabled());
  EXPECT_TRUE(f->bModify->isEnabled());
  QTest::mouseClick(f->bRemove, Qt::LeftButton);
  EXPECT_EQ(folders(), "One\r\n/1/\r\nThree\r\n/3/\r\n");
  EXPECT_EQ(rows(f), (QStringList{"1:One /1/", "2:Three /3/"}));
  EXPECT_EQ(menuCaptions(w), (QStringList{"One-/1/", "Three-/3/"}));
  EXPECT_FALSE(f->bRemove->isEnabled()); // the refilled list has no selection
}

TEST_F(FavouritesTest, ModifyReplacesTheDescriptionAndACancelOnlyRebuildsTheMenu) {
  writeFolders("One\r\n/1/\r\nTwo\r\n/2/\r\n");
  TForm1& w = startIn("");
  TForm5* f = w.Form5;
  f->show();
  f->ListView1->setCurrentItem(f->ListView1->topLevelItem(1));
  answer = QStringLiteral("Deux");
  QTest::mouseClick(f->bModify, Qt::LeftButton);
  EXPECT_EQ(asked.last(), "Modify Description|Please input a new Description:|New Description");
  EXPECT_EQ(folders(), "One\r\n/1/\r\nDeux\r\n/2/\r\n");
  EXPECT_EQ(rows(f), (QStringList{"1:One /1/", "2:Deux /2/"}));
  EXPECT_EQ(menuCaptions(w), (QStringList{"One-/1/", "Deux-/2/"}));

  // An empty answer does nothing at all.
  f->ListView1->setCurrentItem(f->ListView1->topLevelItem(0));
  answer = QString();
  f->bModifyClick();
  EXPECT_EQ(folders(), "One\r\n/1/\r\nDeux\r\n/2/\r\n");

  // Cancelled: the file stays, the menu is rebuilt from it (here changed behind our back).
  writeFolders("Other\r\n/o/\r\n");
  answer.reset();
  f->bModifyClick();
  EXPECT_EQ(folders(), "Other\r\n/o/\r\n");
  EXPECT_EQ(menuCaptions(w), QStringList{"Other-/o/"});
}

TEST_F(FavouritesTest, AddChecksItsFieldsAppendsAndKeepsThem) {
  writeFolders("One\r\n/1/\r\n");
  const QString target = makeFolder("target");
  TForm1& w = startIn("");
  TForm5* f5 = w.Form5;
  TForm6* f6 = w.Form6;
  f5->show();
  f6->show();
  EXPECT_EQ(f6->windowTitle(), "Add to folderlist");

  struct Case {
    const char* description;
    QString path;
  } nothing[] = {{"", target}, {"Desc", QString()}};
  for (const Case& c : nothing) {
    f6->Edit1->setText(c.description);
    f6->Edit2->setText(c.path);
    QTest::mouseClick(f6->Button2, Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(folders(), "One\r\n/1/\r\n");
  }
  f6->Edit1->setText("Bad");
  f6->Edit2->setText(work() + "/missing");
  f6->Button2Click();
  EXPECT_EQ(messages, QStringList{"Path is invalid."});
  EXPECT_EQ(folders(), "One\r\n/1/\r\n");

  f6->Edit1->setText("Target");
  f6->Edit2->setText(target); // typed: stored as typed, without a slash added
  QTest::mouseClick(f6->Button2, Qt::LeftButton);
  EXPECT_EQ(folders(), "One\r\n/1/\r\nTarget\r\n" + QFile::encodeName(target) + "\r\n");
  EXPECT_EQ(f6->Edit1->text(), "Target");
  EXPECT_EQ(f6->Edit2->text(), target);
  EXPECT_EQ(rows(f5).last(), "2:Target " + target);
  EXPECT_EQ(menuCaptions(w).last(), "Target-" + target);

  // "Select..." always gives a folder ending in "/".
  pickedFolder = target;
  QTest::mouseClick(f6->Button1, Qt::LeftButton);
  EXPECT_EQ(asked.last(), "Select Path to search");
  EXPECT_EQ(f6->Edit2->text(), target + "/");
}

TEST_F(FavouritesTest, MissingFileIsAnEmptyListAndTheFirstAddCreatesIt) {
  QDir(dataFile("ffolders")).removeRecursively();
  const QString target = makeFolder("t");
  TForm1& w = startIn("");
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_TRUE(menuCaptions(w).isEmpty());
  w.Form5->show();
  EXPECT_EQ(w.Form5->ListView1->topLevelItemCount(), 0);
  w.Form6->Edit1->setText("T");
  w.Form6->Edit2->setText(target);
  w.Form6->Button2Click();
  EXPECT_EQ(folders(), "T\r\n" + QFile::encodeName(target) + "\r\n");
  EXPECT_EQ(menuCaptions(w), QStringList{"T-" + target});
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(FavouritesTest, EditFolderListOpensTheEditorModallyAndAddOpensTheAddDialog) {
  TForm1& w = startIn("");
  QStringList titles;
  QTimer::singleShot(0, [&] {
    QWidget* editor = QApplication::activeModalWidget();
    ASSERT_NE(editor, nullptr);
    titles << editor->windowTitle();
    // "Add" opens the add dialog over the editor.
    QTimer::singleShot(0, [&] {
      QWidget* add = QApplication::activeModalWidget();
      ASSERT_NE(add, nullptr);
      titles << add->windowTitle();
      QTest::mouseClick(add->findChild<QPushButton*>("Button3"), Qt::LeftButton);
    });
    QTest::mouseClick(editor->findChild<QPushButton*>("Button1"), Qt::LeftButton);
    QTest::mouseClick(editor->findChild<QPushButton*>("Button4"), Qt::LeftButton);
  });
  menuAction("EditFolderList1")->trigger();
  EXPECT_EQ(titles, (QStringList{"Edit FoldersList", "Add to folderlist"}));
  EXPECT_FALSE(w.Form5->isVisible());
  EXPECT_FALSE(w.Form6->isVisible());
}
