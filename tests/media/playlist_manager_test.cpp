// TForm4, the playlist manager: captions, states, and the files each button writes.
#include "media_fixture.h"

#include "media/playlist_manager.h"
#include "support/temp_dir.h"

#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>

using namespace quintex;
using quintex::media::TForm4;
using quintex::test::MediaWindowTest;

namespace {

// Sets up three lists with the file numbers 1, 2 and 5. The gap makes "Last" third in the view but
// fifth by file, so code that mixes up position and number is caught. Only the first list has
// entries.
class ManagerTest : public MediaWindowTest {
protected:
  void SetUp() override {
    MediaWindowTest::SetUp();
    writeDataFile("mlist/lindex.txt", "Rock\r\n1\r\nJazz\r\n2\r\nLast\r\n5\r\n");
    writeDataFile("mlist/m1.txt", "/m/1.mp3\r\n/m/2.mp3\r\n/m/3.mp3\r\n/m/4.mp3\r\n/m/5.mp3\r\n");
    writeDataFile("mlist/m2.txt", "");
    writeDataFile("mlist/m5.txt", "");
  }
  // Starts the window and shows its manager with show(), which returns at once and lets the test
  // go on. The index has to be written before this call, since the view is filled from it.
  TForm4& open() {
    start();
    TForm4& f = *window->Form4;
    f.show();
    return f;
  }
  // `k` counts from 0, while the captions count from 1: choose(f, 0) takes "1:Rock".
  void choose(TForm4& f, int k) { f.ListView1->setCurrentItem(f.ListView1->topLevelItem(k)); }
  // Reads the file and not the widgets, so the checks see what was really written, line ends
  // included.
  QString index() const {
    return QString::fromStdString(test::readFile(dataFile("mlist/lindex.txt").toStdString()));
  }
  QString list(int n) const {
    return QString::fromStdString(
        test::readFile(dataFile(QStringLiteral("mlist/m%1.txt").arg(n)).toStdString()));
  }
  // Takes the first column only, where each text is the position, a colon and the name.
  QStringList captions(const TForm4& f) const {
    QStringList out;
    for (int i = 0; i < f.ListView1->topLevelItemCount(); ++i)
      out << f.ListView1->topLevelItem(i)->text(0);
    return out;
  }
};

TEST_F(ManagerTest, CaptionsAndStartingState) {
  TForm4& f = open();
  EXPECT_EQ(f.windowTitle(), "Music List Manage");
  EXPECT_EQ(f.ListView1->headerItem()->text(0), "Available playlist");
  EXPECT_EQ(f.ListView1->headerItem()->text(1), "FileNumber");
  // The column is hidden by its width of 0 but still carries the file number, which is read from
  // "Last" further down.
  EXPECT_EQ(f.ListView1->columnWidth(1), 0);
  EXPECT_EQ(f.ListView2->model()->headerData(0, Qt::Horizontal).toString(), "Files in playlist ");
  const std::pair<QPushButton*, const char*> texts[] = {{f.Button1, "Create New List"},
                                                        {f.Button2, "Remove List"},
                                                        {f.Button7, "Modify List Name"},
                                                        {f.addfile, "Add File to List"},
                                                        {f.removefile, "Remove File From List"},
                                                        {f.import, "Import from *.m3u"},
                                                        {f.Button6, "Close"}};
  for (const auto& [b, text] : texts) EXPECT_EQ(b->text(), text);
  EXPECT_EQ(f.import->toolTip(), "Import files form winamp's playlist");
  EXPECT_EQ(captions(f), (QStringList{"1:Rock", "2:Jazz", "3:Last"}));
  EXPECT_EQ(f.ListView1->topLevelItem(2)->text(1), "5");
  // With no list chosen, everything that needs one is off.
  for (QPushButton* b : {f.Button2, f.Button7, f.addfile, f.import, f.removefile})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_TRUE(f.IndexPath.endsWith("/mlist/lindex.txt"));

  choose(f, 0);
  for (QPushButton* b : {f.Button2, f.Button7, f.addfile, f.import}) EXPECT_TRUE(b->isEnabled());
  EXPECT_EQ(f.shownEntries().size(), 5);
  EXPECT_TRUE(f.ListPath.endsWith("/mlist/m1.txt"));
  // Choosing a list is not enough for this button: it also needs a selected entry, as the next
  // step shows.
  EXPECT_FALSE(f.removefile->isEnabled());
  f.ListView2->selectionModel()->select(f.ListView2->model()->index(1, 0),
                                        QItemSelectionModel::Select);
  EXPECT_TRUE(f.removefile->isEnabled());
}

TEST_F(ManagerTest, CreateRenameRemoveWriteAtOnceAndRebuildMenus) {
  TForm4& f = open();
  // Must be set before the click, because the faked input box returns it at once.
  answer = QStringLiteral("New & Loud");
  f.Button1->click();
  // The fixture joins caption, prompt and suggested text with bars, so one comparison covers all
  // three.
  EXPECT_EQ(asked.last(), "Create new list|Please input a new playlist name:|New List");
  // The new number is the highest one plus 1, so 5 gives 6; the gap at 3 and 4 is not filled. The
  // index and the empty list file are written at once, with no separate save.
  EXPECT_EQ(index(), "Rock\r\n1\r\nJazz\r\n2\r\nLast\r\n5\r\nNew & Loud\r\n6\r\n");
  EXPECT_TRUE(QFileInfo::exists(dataFile("mlist/m6.txt")));
  EXPECT_EQ(captions(f).last(), "4:New & Loud");
  EXPECT_EQ(window->Menu.PlayPlayList1Menu->actions().size(), 4);

  choose(f, 3);
  f.Button2->click();
  // Removing a list deletes its entry file as well as its two lines in the index.
  EXPECT_FALSE(QFileInfo::exists(dataFile("mlist/m6.txt")));
  EXPECT_EQ(window->PopupPlaylist->actions().size(), 3);
  // The removed list's entry commands stay off until another list is chosen.
  for (QPushButton* b : {f.addfile, f.import, f.removefile, f.Button2, f.Button7})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  f.ListView1->clearSelection();
  EXPECT_FALSE(f.addfile->isEnabled());
  // `answer` still holds "New & Loud", so the same name is created again. The highest number is
  // back at 5, which makes this list 6 once more.
  f.Button1->click();
  EXPECT_TRUE(index().endsWith("New & Loud\r\n6\r\n")) << "the last number is free again";

  choose(f, 1);
  answer = QStringLiteral("Cool Jazz");
  f.Button7->click();
  EXPECT_EQ(asked.last(), "Modify list name|Please input a new playlist name:|New List Name");
  EXPECT_TRUE(index().startsWith("Rock\r\n1\r\nCool Jazz\r\n2\r\n"));
  EXPECT_EQ(window->Menu.PlayPlayList1Menu->actions().at(1)->text(), "Cool Jazz");

  const QString before = index();
  answer = QString();
  f.Button1->click(); // empty answer: nothing
  // An optional without a value is what a cancelled box returns, unlike the empty text before it.
  answer.reset();
  f.Button7->click(); // cancelled: nothing written
  EXPECT_EQ(index(), before);
}

TEST_F(ManagerTest, EntriesAddedRemovedAndImported) {
  TForm4& f = open();
  choose(f, 0);
  auto* view = f.ListView2;
  // Rows count from 0, so these are 2.mp3 and 4.mp3. They have to be removed as one set: with row
  // 1 gone first, row 3 would be 5.mp3.
  for (int row : {1, 3})
    view->selectionModel()->select(view->model()->index(row, 0), QItemSelectionModel::Select);
  f.removefile->click();
  EXPECT_EQ(list(1), "/m/1.mp3\r\n/m/3.mp3\r\n/m/5.mp3\r\n");

  // Stands in for the file dialog, and the files it returns go to the end of the list in the same
  // order.
  f.odadd = [](QWidget*) { return QStringList{"/music/x.mp3", "/music/y.wav"}; };
  f.addfile->click();
  EXPECT_EQ(list(1), "/m/1.mp3\r\n/m/3.mp3\r\n/m/5.mp3\r\n/music/x.mp3\r\n/music/y.wav\r\n");

  choose(f, 1);
  const QString m3u = work() + "/set.m3u";
  // The path is relative to the data folder and leads to the same file as `m3u`. It lies in the
  // work folder, so rel/b.mp3 must come out below that folder, while the absolute paths stay as
  // they are.
  writeDataFile("../work/set.m3u",
                "#EXTM3U\r\n#EXTINF:1,A\r\n/m/a.mp3\r\n#EXTINF:2,B\r\nrel/b.mp3\r\n#EXTINF:3,C\r\n/"
                "m/c.mp3\r\n");
  f.od = [&](QWidget*) { return m3u; };
  f.import->click();
  EXPECT_EQ(list(2), "/m/a.mp3\r\n" + work() + "/rel/b.mp3\r\n/m/c.mp3\r\n");
  EXPECT_EQ(f.shownEntries().size(), 3);
  // Holds only the header, so the three entries from the first import must stay and nothing may be
  // added.
  writeDataFile("../work/set.m3u", "#EXTM3U\r\n");
  f.import->click();
  EXPECT_EQ(f.shownEntries().size(), 3) << "a one-line m3u adds nothing";
}

TEST_F(ManagerTest, BadNumberLineIsNamedAndNothingIsWritten) {
  writeDataFile("mlist/lindex.txt", "Rock\r\n1\r\nJazz\r\nseven\r\n");
  TForm4& f = open();
  // Choosing the list needs its number to find the file, so this gives the first error.
  choose(f, 1);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains("line 4"));
  answer = QStringLiteral("More");
  // Creating needs the numbers already in use to work out the next one, so it reports a second
  // error and leaves the index as it was.
  f.Button1->click();
  EXPECT_EQ(errors.size(), 2);
  EXPECT_EQ(index(), "Rock\r\n1\r\nJazz\r\nseven\r\n");
}

} // namespace
