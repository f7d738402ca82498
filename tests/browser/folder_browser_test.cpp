// The folder browser pane on its own, without the window: what it reports and what it leaves
// to its owner.
#include "browser/folder_browser.h"
#include "browser/folder_list_model.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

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
