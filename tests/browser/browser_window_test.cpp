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
#include "browser/search_results_model.h"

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
  makeFolder("pics/scans.gif"); // a folder with an admitted extension is listed
  TForm1& w = startIn("pics", "SortBy=0\r\n");
  EXPECT_EQ(shownNames(w), (QStringList{"scans.gif", "b.GIF", "a.jpg"}));
  EXPECT_EQ(w.StatusBar1->panelText(6), "3Files");
  EXPECT_EQ(w.Browser->listModel->filter(), "*.jpg,*.gif,");

  w.filter->setCurrentIndex(1);
  emit w.filter->activated(1);
  EXPECT_EQ(shownNames(w),
            (QStringList{"scans.gif", "holiday", "d.txt", "c.jpeg", "b.GIF", "a.jpg"}));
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
  EXPECT_TRUE(menuAction("ByName1")->isChecked());
  clickHeader(w.Browser->list, 0);
  EXPECT_EQ(shownNames(w), (QStringList{"A.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(w.Browser->list->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
  clickHeader(w.Browser->list, 0);
  EXPECT_EQ(shownNames(w), (QStringList{"c.txt", "b.txt", "A.txt"}));
}

TEST_F(BrowserTest, StartUpSortByDateListsOldestFirst) {
  makeSized("d/new.txt", 1, 1700000000);
  makeSized("d/old.txt", 1, 1000000000);
  makeSized("d/mid.txt", 1, 1500000000);
  TForm1& w = startIn("d", "SortBy=3\r\n");
  EXPECT_EQ(shownNames(w), (QStringList{"old.txt", "mid.txt", "new.txt"}));
  EXPECT_TRUE(menuAction("ByDate1")->isChecked());
}

TEST_F(BrowserTest, SortMenuItemsFlipTheirOwnColumnsDirection) {
  makeSized("m/big.zip", 300);
  makeSized("m/small.TXT", 10);
  makeSized("m/mid.bmp", 50);
  TForm1& w = startIn("m", "SortBy=0\r\n");
  // Size starts ascending: its first request turns it to largest first.
  menuAction("BySize1")->trigger();
  EXPECT_EQ(shownNames(w), (QStringList{"big.zip", "mid.bmp", "small.TXT"}));
  menuAction("BySize1")->trigger();
  EXPECT_EQ(shownNames(w), (QStringList{"small.TXT", "mid.bmp", "big.zip"}));
  menuAction("ByType1")->trigger(); // .zip, .txt, .bmp
  EXPECT_EQ(shownNames(w), (QStringList{"big.zip", "small.TXT", "mid.bmp"}));
  EXPECT_TRUE(menuAction("ByType1")->isChecked());
  // Name's flag was flipped once at start-up: the next request sorts A to Z.
  menuAction("ByName1")->trigger();
  EXPECT_EQ(shownNames(w), (QStringList{"big.zip", "mid.bmp", "small.TXT"}));
}

TEST_F(BrowserTest, SortingKeepsTheSelectedEntryWithoutShowingItAgain) {
  for (const char* f : {"a.txt", "b.txt", "c.txt"}) makeFile(QStringLiteral("k/") + f);
  TForm1& w = startIn("k", "SortBy=0\r\n");
  w.bnextClick(); // c.txt, the first of Z to A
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
  w.SortFileList(0); // A to Z
  ASSERT_EQ(shownNames(w), (QStringList{"a.txt", "b", "c.txt"}));
  struct Step {
    QToolButton* button;
    const char* expected;
  } steps[] = {
      {w.bnext, "a.txt"},                     // from no selection to the first
      {w.bnext, "b"},                         // a folder is stepped onto like a file
      {w.bnext, "c.txt"}, {w.bnext, "a.txt"}, // from the last to the first
      {w.bprev, "c.txt"},                     // from the first to the last
      {w.bprev, "b"},
  };
  for (const Step& s : steps) {
    QTest::mouseClick(s.button, Qt::LeftButton);
    EXPECT_EQ(w.LastListPath, work() + "/n/" + s.expected);
    EXPECT_EQ(w.ListSelectedPath(), work() + "/n/" + s.expected);
  }
  w.Browser->list->selectionModel()->clearSelection();
  menuAction("Previousfile1")->trigger(); // from no selection to the last
  EXPECT_EQ(w.LastListPath, work() + "/n/c.txt");
  menuAction("Nextfile1")->trigger();
  EXPECT_EQ(w.LastListPath, work() + "/n/a.txt");
}

TEST_F(BrowserTest, SteppingWithTheSearchTabActiveMovesInTheSearchResults) {
  makeFile("t/in-list.txt");
  const QString r1 = makeFile("found/one.txt"), r2 = makeFile("found/two.txt");
  TForm1& w = startIn("t");
  std::vector<SearchResultRow> rows;
  for (const QString& p : {r1, r2}) rows.push_back({p.toStdString(), 1, 0});
  w.Browser->slistModel->append(rows);
  w.Browser->PageControl1->setCurrentIndex(1);
  w.bnextClick();
  EXPECT_EQ(w.Browser->selectedResultPath(), r1);
  EXPECT_EQ(w.LastListPath, r1);
  w.bprevClick(); // from the first to the last
  EXPECT_EQ(w.LastListPath, r2);
  EXPECT_EQ(selectedRow(w), -1); // the folder list was not touched
  // An empty list steps nowhere.
  w.Browser->slistModel->clear();
  w.bnextClick();
  EXPECT_EQ(w.LastListPath, r2);
}

TEST_F(BrowserTest, ViewTypeButtonCyclesTheFourStylesOnBothLists) {
  makeFile("v/a.txt");
  TForm1& w = startIn("v");
  ASSERT_EQ(w.ListViewMode, ListViewStyle::Details);
  EXPECT_EQ(w.Browser->listStack->currentWidget(), w.Browser->list);
  const QListView::ViewMode modes[] = {QListView::ListMode, QListView::IconMode,
                                       QListView::ListMode};
  for (int step = 2; step <= 4; ++step) {
    QTest::mouseClick(w.bviewtype, Qt::LeftButton);
    EXPECT_EQ(w.ListViewMode, ListViewStyle(step));
    EXPECT_EQ(w.Browser->listStack->currentWidget(), w.Browser->listIcons);
    EXPECT_EQ(w.Browser->slistStack->currentWidget(), w.Browser->slistIcons);
    EXPECT_EQ(w.Browser->listIcons->viewMode(), modes[step - 2]);
    EXPECT_TRUE(menuAction(QStringLiteral("menuVV%1").arg(step))->isChecked());
    EXPECT_TRUE(menuAction(QStringLiteral("menuPP%1").arg(step))->isChecked());
  }
  EXPECT_EQ(w.Browser->listIcons->flow(), QListView::LeftToRight); // Small Icon: rows
  QTest::mouseClick(w.bviewtype, Qt::LeftButton);
  EXPECT_EQ(w.ListViewMode, ListViewStyle::Details);
  EXPECT_EQ(w.Browser->listStack->currentWidget(), w.Browser->list);
  EXPECT_EQ(w.Browser->slistStack->currentWidget(), w.Browser->slist);
  EXPECT_TRUE(menuAction("menuVV1")->isChecked());
}

TEST_F(BrowserTest, AClickInTheIconStyleShowsTheEntry) {
  makeFile("i/a.txt");
  makeFile("i/b.txt");
  TForm1& w = startIn("i");
  menuAction("menuVV3")->trigger();
  const int row = w.Browser->listModel->rowOf("b.txt");
  const QRect r = w.Browser->listIcons->visualRect(w.Browser->listModel->index(row, 0));
  ASSERT_TRUE(r.isValid());
  QTest::mouseClick(w.Browser->listIcons->viewport(), Qt::LeftButton, {}, r.center());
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
  ASSERT_EQ(w.LayoutMode, WindowLayout::TreeLeft);
  EXPECT_TRUE(menuAction("menuV2")->isChecked());

  menuAction("menuV5")->trigger();
  EXPECT_FALSE(w.PanelLeft->isVisible());
  EXPECT_FALSE(w.PanelRightTop->isVisible());
  EXPECT_TRUE(w.pcontent->isVisible());
  EXPECT_TRUE(menuAction("menuL5")->isChecked());

  w.Browser->PageControl1->setCurrentIndex(1);
  menuAction("menuL1")->trigger();
  EXPECT_EQ(w.LayoutMode, WindowLayout::TreeListLeft);
  EXPECT_EQ(w.Browser->PageControl1->currentIndex(), 0);
  EXPECT_TRUE(w.PanelLeft->isVisible());
  EXPECT_TRUE(w.Browser->tree->isVisible());
  EXPECT_TRUE(w.PanelRightTop->isVisible());
  EXPECT_EQ(w.PanelRightTop->parentWidget(), w.Splitter2);
  EXPECT_EQ(w.Splitter2->indexOf(w.Browser->tree), 0);
  EXPECT_EQ(w.TreePath(), work() + "/l");
  EXPECT_EQ(w.ListSelectedPath(), shown);
  EXPECT_EQ(w.History.entries(), history); // nothing was shown again
  EXPECT_TRUE(menuAction("menuV1")->isChecked());
  EXPECT_TRUE(menuAction("menuL1")->isChecked());
}

TEST_F(BrowserTest, EachLayoutPlacesTreeListAndContent) {
  TForm1& w = startIn("");
  struct Case {
    int value;
    bool left, tree, list;
    QWidget* listParent;
  } cases[] = {
      {3, true, false, true, w.Splitter2},
      {4, false, false, true, w.Splitter3},
      {2, true, true, true, w.Splitter3},
      {1, true, true, true, w.Splitter2},
  };
  for (const Case& c : cases) {
    w.SetLayout(WindowLayout(c.value));
    EXPECT_EQ(w.PanelLeft->isVisible(), c.left) << c.value;
    if (c.left) {
      EXPECT_EQ(w.Browser->tree->isVisible(), c.tree) << c.value;
    }
    EXPECT_EQ(w.PanelRightTop->isVisible(), c.list) << c.value;
    EXPECT_EQ(w.PanelRightTop->parentWidget(), c.listParent) << c.value;
    EXPECT_TRUE(w.pcontent->isVisible()) << c.value;
  }
  // The hidden tool button steps through the layouts: 1 -> 2.
  w.layoutClick();
  EXPECT_EQ(w.LayoutMode, WindowLayout::TreeLeft);
  // The active layout again changes nothing, not even the active tab.
  w.Browser->PageControl1->setCurrentIndex(1);
  w.SetLayout(WindowLayout::TreeLeft);
  EXPECT_EQ(w.Browser->PageControl1->currentIndex(), 1);
}

TEST_F(BrowserTest, StartUpLayoutFourShowsOnlyTheContent) {
  TForm1& w = startIn("", "Layout=4\r\n");
  EXPECT_EQ(w.LayoutMode, WindowLayout::OnlyContent);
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
  w.Browser->PageControl1->setCurrentIndex(1);
  w.SearchRunning = true;
  w.SetTreePath(work() + "/x/y");
  EXPECT_EQ(w.Browser->PageControl1->currentIndex(), 0);
  EXPECT_FALSE(w.SearchRunning);
  EXPECT_EQ(w.StatusBar1->panelText(6), "0Files");

  w.Browser->PageControl1->setCurrentIndex(1);
  const QRect r = w.Browser->tree->visualRect(w.Browser->tree->currentIndex());
  QTest::mouseClick(w.Browser->tree->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(w.Browser->PageControl1->currentIndex(), 0);
}

TEST_F(BrowserTest, EnterOrDoubleClickEntersAFolderAndBackspaceGoesUp) {
  makeFolder("e/inner");
  makeFile("e/inner/f.txt");
  TForm1& w = startIn("e");
  w.Browser->list->setFocus();
  w.bnextClick(); // "inner", the only entry
  QTest::keyClick(w.Browser->list, Qt::Key_Return);
  EXPECT_EQ(w.TreePath(), work() + "/e/inner");
  EXPECT_EQ(shownNames(w), QStringList{"f.txt"});
  EXPECT_EQ(w.StatusBar1->panelText(6), "1Files");
  QTest::keyClick(w.Browser->list, Qt::Key_Backspace);
  EXPECT_EQ(w.TreePath(), work() + "/e");

  w.bnextClick();
  const QRect r = w.Browser->list->visualRect(w.Browser->list->currentIndex());
  QTest::mouseClick(w.Browser->list->viewport(), Qt::LeftButton, {}, r.center());
  QTest::mouseDClick(w.Browser->list->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(w.TreePath(), work() + "/e/inner");
}

TEST_F(BrowserTest, TheListFollowsChangesOnDiskAndF5ReadsAgain) {
  makeFile("w/a.txt");
  TForm1& w = startIn("w");
  w.bnextClick();
  makeFile("w/b.txt");
  EXPECT_TRUE(QTest::qWaitFor([&] { return shownNames(w).size() == 2; }, 5000));
  EXPECT_EQ(w.ListSelectedPath(), work() + "/w/a.txt"); // the selection stays
  EXPECT_EQ(w.StatusBar1->panelText(6), "2Files");

  // F5 without waiting for the watch.
  QFile::remove(work() + "/w/b.txt");
  QTest::keyClick(w.Browser->list, Qt::Key_F5);
  EXPECT_EQ(shownNames(w), QStringList{"a.txt"});
}

TEST_F(BrowserTest, GridItemTurnsOverEachListsOwnGrid) {
  TForm1& w = startIn("");
  EXPECT_TRUE(gridLinesShown(w.Browser->list));
  EXPECT_TRUE(gridLinesShown(w.Browser->slist));
  menuAction("ShowFileListsGrids1")->trigger();
  EXPECT_FALSE(menuAction("ShowFileListsGrids1")->isChecked());
  EXPECT_FALSE(gridLinesShown(w.Browser->list));
  EXPECT_FALSE(gridLinesShown(w.Browser->slist));
  setGridLinesShown(w.Browser->slist, true); // out of step: each still turns its own over
  menuAction("ShowFileListsGrids1")->trigger();
  EXPECT_TRUE(gridLinesShown(w.Browser->list));
  EXPECT_FALSE(gridLinesShown(w.Browser->slist));
}

TEST_F(BrowserTest, TypeColumnNamesKnownTypesAndUnknownExtensions) {
  makeFile("ty/page.html");
  makeFile("ty/thing.qqz");
  makeFile("ty/README");
  makeFolder("ty/sub");
  TForm1& w = startIn("ty");
  auto typeOf = [&](const char* name) {
    return w.Browser->list->model()->index(w.Browser->listModel->rowOf(name), 2).data().toString();
  };
  EXPECT_EQ(typeOf("thing.qqz"), "QQZ File");
  EXPECT_FALSE(typeOf("page.html").isEmpty());
  EXPECT_NE(typeOf("page.html"), "HTML File"); // the MIME database knows it
  EXPECT_EQ(typeOf("sub"), QMimeDatabase().mimeTypeForName("inode/directory").comment());
  EXPECT_FALSE(w.Browser->list->model()
                   ->index(w.Browser->listModel->rowOf("README"), 0)
                   .data(Qt::DecorationRole)
                   .value<QIcon>()
                   .isNull());
}
