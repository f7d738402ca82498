// The folder browser pane on its own, without the window: what it reports and what it leaves
// to its owner.
#include "browser/folder_browser.h"
#include "browser/folder_list_model.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QListView>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <vector>

using namespace quintex;

namespace {

class FolderBrowserTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The pane's widgets go into a host that deletes them, as the window's panes do.
    auto* layout = new QVBoxLayout(&host);
    layout->addWidget(browser.tree);
    layout->addWidget(browser.PageControl1);
    root = QString::fromStdString(temp.path().string());
  }
  void makeFile(const QString& relative) {
    QDir().mkpath(QFileInfo(root + "/" + relative).path());
    QFile f(root + "/" + relative);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }

  test::TempDir temp;
  QString root;
  QWidget host;
  FolderBrowser browser;
};

TEST_F(FolderBrowserTest, ReportsTheFolderEnteredAndTheUsersChoiceButNotAQuietSelection) {
  makeFile("f/a.txt");
  makeFile("f/b.txt");
  QSignalSpy entered(&browser, &FolderBrowser::folderEntered);
  QSignalSpy chosen(&browser, &FolderBrowser::fileSelected);
  browser.setPath(root + "/f");
  ASSERT_EQ(entered.count(), 1);
  EXPECT_EQ(entered[0][0].toString(), root + "/f");
  EXPECT_EQ(browser.fileCount(), 2);

  browser.selectRowQuietly(1);
  EXPECT_EQ(browser.selectedRow(), 1);
  EXPECT_EQ(chosen.count(), 0);

  browser.step(true); // from the last entry to the first
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen[0][0].toString(), browser.selectedPath());
  EXPECT_EQ(browser.selectedPath(), root + "/f/" + browser.listModel->name(0));

  EXPECT_THROW(browser.setPath(root + "/gone"), std::runtime_error);
  EXPECT_EQ(browser.path(), root + "/f");
}

TEST_F(FolderBrowserTest, ListKeysAndHeaderClicksAreRequestsForTheOwner) {
  makeFile("k/sub/x.txt");
  browser.setPath(root + "/k");
  QSignalSpy up(&browser, &FolderBrowser::upRequested);
  QSignalSpy refresh(&browser, &FolderBrowser::refreshRequested);
  QSignalSpy column(&browser, &FolderBrowser::columnClicked);
  QTest::keyClick(browser.list, Qt::Key_Backspace);
  QTest::keyClick(browser.list, Qt::Key_F5);
  EXPECT_EQ(up.count(), 1);
  EXPECT_EQ(refresh.count(), 1);
  EXPECT_EQ(browser.path(), root + "/k"); // the owner decides; the browser did not move
  emit browser.list->horizontalHeader()->sectionClicked(2);
  ASSERT_EQ(column.count(), 1);
  EXPECT_EQ(column[0][0].toInt(), 2);
}

} // namespace

TEST_F(FolderBrowserTest, TheTreeScrollsToTheFolderOnceItsRowsAreRead) {
  // Many folders above the target, so that it lies far below the top of a small tree.
  for (int i = 0; i < 60; ++i)
    QDir().mkpath(root + QStringLiteral("/a%1").arg(i, 2, 10, QChar('0')));
  QDir().mkpath(root + "/z/deep");
  host.resize(300, 200);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  browser.setPath(root + "/z/deep");
  const auto visible = [&] {
    const QRect r = browser.tree->visualRect(browser.tree->currentIndex());
    return r.isValid() && browser.tree->viewport()->rect().contains(r.center());
  };
  EXPECT_TRUE(QTest::qWaitFor(visible, 10000));
}

// Names and types longer than the old fixed column widths; the list fills a wide pane.
TEST_F(FolderBrowserTest, DetailsColumnsFillThePaneAndShowTheTypeWhole) {
  makeFile("d/a_rather_long_file_name_that_goes_on_and_on_and_on.txt");
  makeFile("d/b.txt");
  host.resize(900, 600);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  browser.setPath(root + "/d");
  const int row = browser.listModel->rowOf("b.txt");
  ASSERT_GE(row, 0);
  const QString type = browser.listModel->typeName(row);
  ASSERT_FALSE(type.isEmpty());
  QTableView* list = browser.list;
  QHeaderView* header = list->horizontalHeader();
  const auto spanned = [&] {
    int sum = 0;
    for (int c = 0; c < header->count(); ++c) sum += header->sectionSize(c);
    return sum;
  };
  const auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    QCoreApplication::processEvents();
    EXPECT_EQ(spanned(), list->viewport()->width()); // no empty strip, no scroll bar
    // Every column but Name is as wide as its widest cell asks (the type whole).
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.font = list->font();
    for (int c = FolderListModel::SizeColumn; c < FolderListModel::ColumnCount; ++c)
      for (int r = 0; r < browser.fileCount(); ++r) {
        const QModelIndex index = browser.listModel->index(r, c);
        EXPECT_GE(list->columnWidth(c), list->itemDelegate()->sizeHint(option, index).width())
            << "column " << c << " row " << r;
      }
    EXPECT_GT(list->columnWidth(FolderListModel::TypeColumn),
              list->fontMetrics().horizontalAdvance(type));
  };
  check("900 wide");
  const int name = list->columnWidth(FolderListModel::NameColumn);
  host.resize(1200, 600);
  check("1200 wide");
  EXPECT_EQ(list->columnWidth(FolderListModel::NameColumn), name + 300); // Name takes the rest
}

// Small Icon lays names out in rows: a long name is elided in its grid cell, not drawn over
// the next entry. The other icon styles keep their items apart as well.
TEST_F(FolderBrowserTest, IconStylesKeepEachNameInItsOwnCell) {
  makeFile("s/a_rather_long_file_name_that_goes_on_and_on_and_on.txt");
  makeFile("s/b.txt");
  makeFile("s/c_another_quite_long_name_for_a_file_in_the_list.txt");
  makeFile("s/d.png");
  host.resize(900, 600);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  browser.setPath(root + "/s");
  ASSERT_EQ(browser.fileCount(), 4);
  QListView* view = browser.listIcons;
  for (ListViewStyle style :
       {ListViewStyle::SmallIcon, ListViewStyle::List, ListViewStyle::LargeIcon}) {
    SCOPED_TRACE(static_cast<int>(style));
    browser.setViewStyle(style);
    QCoreApplication::processEvents();
    std::vector<QRect> rects;
    for (int row = 0; row < browser.fileCount(); ++row) {
      const QRect r = view->visualRect(browser.listModel->index(row, 0));
      ASSERT_TRUE(r.isValid());
      EXPECT_LE(r.width(), view->gridSize().width()) << "row " << row;
      for (const QRect& earlier : rects) EXPECT_FALSE(r.intersects(earlier)) << "row " << row;
      rects.push_back(r);
    }
  }
}
