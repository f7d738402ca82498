// The folder browser as the user drives it: filter, sort, view styles, stepping, layouts,
// the tree's moves and the list's own keys.
#include "browser_fixture.h"

#include "app/status_panels.h"
#include "browser/grid_lines.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QIcon>
#include <QMimeDatabase>
#include <QListView>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

using namespace quintex;
using quintex::test::BrowserTest;

namespace {

void clickHeader(QTableView* table, int section) {
  QHeaderView* h = table->horizontalHeader();
  const int x = h->sectionViewportPosition(section) + h->sectionSize(section) / 2;
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
}

} // namespace

TEST_F(BrowserTest, FilterAdmitsWholeExtensionsAndStarDotStarListsFolders) {
  writeDataFile("ini/filefilter.txt", "*.jpg,*.gif\r\nPictures\r\n*.*\r\nAll\r\n");
  for (const char* f : {"a.jpg", "b.GIF", "c.jpeg", "d.txt"}) makeFile(QStringLiteral("pics/") + f);
  makeFolder("pics/holiday");
  makeFolder("pics/scans.gif");  // a folder with an admitted extension is listed
  TForm1& w = startIn("pics", "SortBy=0\r\n");
  EXPECT_EQ(shownNames(w), (QStringList{"scans.gif", "b.GIF", "a.jpg"}));
  EXPECT_EQ(w.StatusBar1->panelText(6), "3Files");
  EXPECT_EQ(w.listModel->filter(), "*.jpg,*.gif,");

  w.filter->setCurrentIndex(1);
  emit w.filter->activated(1);
  EXPECT_EQ(shownNames(w), (QStringList{"scans.gif", "holiday", "d.txt", "c.jpeg", "b.GIF", "a.jpg"}));
  EXPECT_EQ(w.StatusBar1->panelText(6), "6Files");
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(BrowserTest, NoFilterChosenListsEverything) {
  writeDataFile("ini/filefilter.txt", "*.txt\r\nText\r\n");
  for (const char* f : {"a.jpg", "b"}) makeFile(QStringLiteral("all/") + f);
  TForm1& w = startIn("all", "Filter=5\r\n");
  EXPECT_EQ(w.filter->currentIndex(), -1);
  EXPECT_EQ(shownNames(w).size(), 2);
  EXPECT_EQ(w.StatusBar1->panelText(6), "2Files");
}

TEST_F(BrowserTest, StartUpSortByNameListsZToAAndAColumnClickTurnsItOver) {
  for (const char* f : {"b.txt", "A.txt", "c.txt"}) makeFile(QStringLiteral("s/") + f);
  TForm1& w = startIn("s", "SortBy=0\r\n");
  EXPECT_EQ(shownNames(w), (QStringList{"c.txt", "b.txt", "A.txt"}));
  EXPECT_TRUE(w.menuItem("ByName1")->isChecked());
  clickHeader(w.list, 0);
  EXPECT_EQ(shownNames(w), (QStringList{"A.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(w.list->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
  clickHeader(w.list, 0);
  EXPECT_EQ(shownNames(w), (QStringList{"c.txt", "b.txt", "A.txt"}));
}

TEST_F(BrowserTest, StartUpSortByDateListsOldestFirst) {
  makeSized("d/new.txt", 1, 1700000000);
  makeSized("d/old.txt", 1, 1000000000);
  makeSized("d/mid.txt", 1, 1500000000);
  TForm1& w = startIn("d", "SortBy=3\r\n");
  EXPECT_EQ(shownNames(w), (QStringList{"old.txt", "mid.txt", "new.txt"}));
  EXPECT_TRUE(w.menuItem("ByDate1")->isChecked());
}

TEST_F(BrowserTest, SortMenuItemsFlipTheirOwnColumnsDirection) {
  makeSized("m/big.zip", 300);
  makeSized("m/small.TXT", 10);
  makeSized("m/mid.bmp", 50);
  TForm1& w = startIn("m", "SortBy=0\r\n");
  // Size starts ascending: its first request turns it to largest first.
  w.menuItem("BySize1")->trigger();
  EXPECT_EQ(shownNames(w), (QStringList{"big.zip", "mid.bmp", "small.TXT"}));
  w.menuItem("BySize1")->trigger();
  EXPECT_EQ(shownNames(w), (QStringList{"small.TXT", "mid.bmp", "big.zip"}));
  w.menuItem("ByType1")->trigger();  // .zip, .txt, .bmp
  EXPECT_EQ(shownNames(w), (QStringList{"big.zip", "small.TXT", "mid.bmp"}));
  EXPECT_TRUE(w.menuItem("ByType1")->isChecked());
  // Name's flag was flipped once at start-up: the next request sorts A to Z.
  w.menuItem("ByName1")->trigger();
  EXPECT_EQ(shownNames(w), (QStringList{"big.zip", "mid.bmp", "small.TXT"}));
}

TEST_F(BrowserTest, SortingKeepsTheSelectedEntryWithoutShowingItAgain) {
  for (const char* f : {"a.txt", "b.txt", "c.txt"}) makeFile(QStringLiteral("k/") + f);
  TForm1& w = startIn("k", "SortBy=0\r\n");
  w.bnextClick();  // c.txt, the first of Z to A
  ASSERT_EQ(w.LastListPath, work() + "/k/c.txt");
  const auto history = w.History.entries();
  w.SortFileList(0);
  EXPECT_EQ(w.ListSelectedPath(), work() + "/k/c.txt");
  EXPECT_EQ(selectedRow(w), 2);
  EXPECT_EQ(w.History.entries(), history);
}

TEST_F(BrowserTest, NextAndPreviousWrapAtBothEndsAndStepOntoFolders) {
  makeFile("n/a.txt");
  makeFolder("n/b");
  makeFile("n/c.txt");
  TForm1& w = startIn("n", "SortBy=0\r\n");
  w.SortFileList(0);  // A to Z
  ASSERT_EQ(shownNames(w), (QStringList{"a.txt", "b", "c.txt"}));
  struct Step { QToolButton* button; const char* expected; } steps[] = {
      {w.bnext, "a.txt"},  // from no selection to the first
      {w.bnext, "b"},      // a folder is stepped onto like a file
      {w.bnext, "c.txt"},
      {w.bnext, "a.txt"},  // from the last to the first
      {w.bprev, "c.txt"},  // from the first to the last
      {w.bprev, "b"},
  };
  for (const Step& s : steps) {
    QTest::mouseClick(s.button, Qt::LeftButton);
    EXPECT_EQ(w.LastListPath, work() + "/n/" + s.expected);
    EXPECT_EQ(w.ListSelectedPath(), work() + "/n/" + s.expected);
  }
  w.list->selectionModel()->clearSelection();
  w.menuItem("Previousfile1")->trigger();  // from no selection to the last
  EXPECT_EQ(w.LastListPath, work() + "/n/c.txt");
  w.menuItem("Nextfile1")->trigger();
  EXPECT_EQ(w.LastListPath, work() + "/n/a.txt");
}

TEST_F(BrowserTest, SteppingWithTheSearchTabActiveMovesInTheSearchResults) {
  makeFile("t/in-list.txt");
  const QString r1 = makeFile("found/one.txt"), r2 = makeFile("found/two.txt");
  TForm1& w = startIn("t");
  for (const QString& p : {r1, r2}) new QTreeWidgetItem(w.slist, QStringList{p, "1", "TXT File", ""});
  w.PageControl1->setCurrentIndex(1);
  w.bnextClick();
  EXPECT_EQ(w.slist->currentItem()->text(0), r1);
  EXPECT_EQ(w.LastListPath, r1);
  w.bprevClick();  // from the first to the last
  EXPECT_EQ(w.LastListPath, r2);
  EXPECT_EQ(selectedRow(w), -1);  // the folder list was not touched
  // An empty list steps nowhere.
  w.slist->clear();
  w.bnextClick();
  EXPECT_EQ(w.LastListPath, r2);
}

TEST_F(BrowserTest, ViewTypeButtonCyclesTheFourStylesOnBothLists) {
  makeFile("v/a.txt");
  TForm1& w = startIn("v");
  ASSERT_EQ(w.ListViewMode, 1);
  EXPECT_EQ(w.listStack->currentWidget(), w.list);
  const QListView::ViewMode modes[] = {QListView::ListMode, QListView::IconMode, QListView::ListMode};
  for (int step = 2; step <= 4; ++step) {
    QTest::mouseClick(w.bviewtype, Qt::LeftButton);
    EXPECT_EQ(w.ListViewMode, step);
    EXPECT_EQ(w.listStack->currentWidget(), w.listIcons);
    EXPECT_EQ(w.slistStack->currentWidget(), w.slistIcons);
    EXPECT_EQ(w.listIcons->viewMode(), modes[step - 2]);
    EXPECT_TRUE(w.menuItem(QStringLiteral("menuVV%1").arg(step))->isChecked());
    EXPECT_TRUE(w.menuItem(QStringLiteral("menuPP%1").arg(step))->isChecked());
  }
  EXPECT_EQ(w.listIcons->flow(), QListView::LeftToRight);  // Small Icon: rows
  QTest::mouseClick(w.bviewtype, Qt::LeftButton);
  EXPECT_EQ(w.ListViewMode, 1);
  EXPECT_EQ(w.listStack->currentWidget(), w.list);
  EXPECT_EQ(w.slistStack->currentWidget(), w.slist);
  EXPECT_TRUE(w.menuItem("menuVV1")->isChecked());
}

TEST_F(BrowserTest, AClickInTheIconStyleShowsTheEntry) {
  makeFile("i/a.txt");
  makeFile("i/b.txt");
  TForm1& w = startIn("i");
  w.menuItem("menuVV3")->trigger();
  const int row = w.listModel->rowOf("b.txt");
  const QRect r = w.listIcons->visualRect(w.listModel->index(row, 0));
  ASSERT_TRUE(r.isValid());
  QTest::mouseClick(w.listIcons->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(w.LastListPath, work() + "/i/b.txt");
  EXPECT_EQ(w.CurrentFile, work() + "/i/b.txt");
}

TEST_F(BrowserTest, LayoutFiveThenOneShowsTreeAndListLeftWithTheSameFolderAndEntry) {
  makeFile("l/a.txt");
  makeFile("l/b.txt");
  TForm1& w = startIn("l");
  w.bnextClick();
  const QString shown = w.LastListPath;
  const auto history = w.History.entries();
  ASSERT_EQ(w.LayoutMode, 2);
  EXPECT_TRUE(w.menuItem("menuV2")->isChecked());

  w.menuItem("menuV5")->trigger();
  EXPECT_FALSE(w.PanelLeft->isVisible());
  EXPECT_FALSE(w.PanelRightTop->isVisible());
  EXPECT_TRUE(w.pcontent->isVisible());
  EXPECT_TRUE(w.menuItem("menuL5")->isChecked());

  w.PageControl1->setCurrentIndex(1);
  w.menuItem("menuL1")->trigger();
  EXPECT_EQ(w.LayoutMode, 1);
  EXPECT_EQ(w.PageControl1->currentIndex(), 0);
  EXPECT_TRUE(w.PanelLeft->isVisible());
  EXPECT_TRUE(w.tree->isVisible());
  EXPECT_TRUE(w.PanelRightTop->isVisible());
  EXPECT_EQ(w.PanelRightTop->parentWidget(), w.Splitter2);
  EXPECT_EQ(w.Splitter2->indexOf(w.tree), 0);
  EXPECT_EQ(w.TreePath(), work() + "/l");
  EXPECT_EQ(w.ListSelectedPath(), shown);
  EXPECT_EQ(w.History.entries(), history);  // nothing was shown again
  EXPECT_TRUE(w.menuItem("menuV1")->isChecked());
  EXPECT_TRUE(w.menuItem("menuL1")->isChecked());
}

TEST_F(BrowserTest, EachLayoutPlacesTreeListAndContent) {
  TForm1& w = startIn("");
  struct Case { int value; bool left, tree, list; QWidget* listParent; } cases[] = {
      {3, true, false, true, w.Splitter2},
      {4, false, false, true, w.Splitter3},
      {2, true, true, true, w.Splitter3},
      {1, true, true, true, w.Splitter2},
  };
  for (const Case& c : cases) {
    w.SetLayout(c.value);
    EXPECT_EQ(w.PanelLeft->isVisible(), c.left) << c.value;
    if (c.left) {
      EXPECT_EQ(w.tree->isVisible(), c.tree) << c.value;
    }
    EXPECT_EQ(w.PanelRightTop->isVisible(), c.list) << c.value;
    EXPECT_EQ(w.PanelRightTop->parentWidget(), c.listParent) << c.value;
    EXPECT_TRUE(w.pcontent->isVisible()) << c.value;
  }
  // The hidden tool button steps through the layouts: 1 -> 2.
  w.layoutClick();
  EXPECT_EQ(w.LayoutMode, 2);
  // The active layout again changes nothing, not even the active tab.
  w.PageControl1->setCurrentIndex(1);
  w.SetLayout(2);
  EXPECT_EQ(w.PageControl1->currentIndex(), 1);
}

TEST_F(BrowserTest, StartUpLayoutFourShowsOnlyTheContent) {
  TForm1& w = startIn("", "Layout=4\r\n");
  EXPECT_EQ(w.LayoutMode, 5);
  EXPECT_FALSE(w.PanelLeft->isVisible());
  EXPECT_FALSE(w.PanelRightTop->isVisible());
}

TEST_F(BrowserTest, UpMovesToTheParentAndDoesNothingAtTheRoot) {
  makeFolder("deep/er");
  TForm1& w = startIn("deep/er");
  QTest::mouseClick(w.up, Qt::LeftButton);
  EXPECT_EQ(w.TreePath(), work() + "/deep");
  w.SetTreePath("/");
  QTest::mouseClick(w.up, Qt::LeftButton);
  EXPECT_EQ(w.TreePath(), "/");
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(BrowserTest, TreeChangeEndsARunningSearchsTabAndTreeClickShowsTheFileList) {
  makeFolder("x/y");
  TForm1& w = startIn("x");
  w.PageControl1->setCurrentIndex(1);
  w.SearchRunning = true;
  w.SetTreePath(work() + "/x/y");
  EXPECT_EQ(w.PageControl1->currentIndex(), 0);
  EXPECT_FALSE(w.SearchRunning);
  EXPECT_EQ(w.StatusBar1->panelText(6), "0Files");

  w.PageControl1->setCurrentIndex(1);
  const QRect r = w.tree->visualRect(w.tree->currentIndex());
  QTest::mouseClick(w.tree->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(w.PageControl1->currentIndex(), 0);
}

TEST_F(BrowserTest, EnterOrDoubleClickEntersAFolderAndBackspaceGoesUp) {
  makeFolder("e/inner");
  makeFile("e/inner/f.txt");
  TForm1& w = startIn("e");
  w.list->setFocus();
  w.bnextClick();  // "inner", the only entry
  QTest::keyClick(w.list, Qt::Key_Return);
  EXPECT_EQ(w.TreePath(), work() + "/e/inner");
  EXPECT_EQ(shownNames(w), QStringList{"f.txt"});
  EXPECT_EQ(w.StatusBar1->panelText(6), "1Files");
  QTest::keyClick(w.list, Qt::Key_Backspace);
  EXPECT_EQ(w.TreePath(), work() + "/e");

  w.bnextClick();
  const QRect r = w.list->visualRect(w.list->currentIndex());
  QTest::mouseClick(w.list->viewport(), Qt::LeftButton, {}, r.center());
  QTest::mouseDClick(w.list->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(w.TreePath(), work() + "/e/inner");
}

TEST_F(BrowserTest, TheListFollowsChangesOnDiskAndF5ReadsAgain) {
  makeFile("w/a.txt");
  TForm1& w = startIn("w");
  w.bnextClick();
  makeFile("w/b.txt");
  EXPECT_TRUE(QTest::qWaitFor([&] { return shownNames(w).size() == 2; }, 5000));
  EXPECT_EQ(w.ListSelectedPath(), work() + "/w/a.txt");  // the selection stays
  EXPECT_EQ(w.StatusBar1->panelText(6), "2Files");

  // F5 without waiting for the watch.
  QFile::remove(work() + "/w/b.txt");
  QTest::keyClick(w.list, Qt::Key_F5);
  EXPECT_EQ(shownNames(w), QStringList{"a.txt"});
}

TEST_F(BrowserTest, GridItemTurnsOverEachListsOwnGrid) {
  TForm1& w = startIn("");
  EXPECT_TRUE(gridLinesShown(w.list));
  EXPECT_TRUE(gridLinesShown(w.slist));
  w.menuItem("ShowFileListsGrids1")->trigger();
  EXPECT_FALSE(w.menuItem("ShowFileListsGrids1")->isChecked());
  EXPECT_FALSE(gridLinesShown(w.list));
  EXPECT_FALSE(gridLinesShown(w.slist));
  setGridLinesShown(w.slist, true);  // out of step: each still turns its own over
  w.menuItem("ShowFileListsGrids1")->trigger();
  EXPECT_TRUE(gridLinesShown(w.list));
  EXPECT_FALSE(gridLinesShown(w.slist));
}

TEST_F(BrowserTest, TypeColumnNamesKnownTypesAndUnknownExtensions) {
  makeFile("ty/page.html");
  makeFile("ty/thing.qqz");
  makeFile("ty/README");
  makeFolder("ty/sub");
  TForm1& w = startIn("ty");
  auto typeOf = [&](const char* name) {
    return w.list->model()->index(w.listModel->rowOf(name), 2).data().toString();
  };
  EXPECT_EQ(typeOf("thing.qqz"), "QQZ File");
  EXPECT_FALSE(typeOf("page.html").isEmpty());
  EXPECT_NE(typeOf("page.html"), "HTML File");  // the MIME database knows it
  EXPECT_EQ(typeOf("sub"), QMimeDatabase().mimeTypeForName("inode/directory").comment());
  EXPECT_FALSE(w.list->model()->index(w.listModel->rowOf("README"), 0).data(Qt::DecorationRole).value<QIcon>().isNull());
}
