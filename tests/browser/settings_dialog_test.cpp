// "Quintex Config": what it shows, what Save writes, and that nothing changes before the next
// start.
#include "browser_fixture.h"

#include "app/settings_dialog.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace quintex;
using quintex::test::BrowserTest;

namespace {

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class SettingsDialogTest : public BrowserTest {
protected:
  void TearDown() override {
    dialogs::setOverrides({});
    BrowserTest::TearDown();
  }
  QString configPath() const { return dataFile("ini/config.ini"); }
};

} // namespace

TEST_F(SettingsDialogTest, ShowsTheFileValuesAndSaveWritesAllSevenInOrder) {
  TForm1& w = startIn("", "SortBy=2\r\nViewMode=3\r\nLayout=0\r\nFilter=4\r\n");
  TForm3 d(&w);
  d.show();
  EXPECT_EQ(d.windowTitle(), "Quintex Config");
  QStringList tabs;
  for (int i = 0; i < d.PageControl1->count(); ++i) tabs << d.PageControl1->tabText(i);
  EXPECT_EQ(tabs, (QStringList{"General", "Animate", "View", "Layout"}));
  EXPECT_EQ(d.Edit1->text(), work() + "/");
  EXPECT_EQ(d.sortby->itemIndex(), 2);
  EXPECT_EQ(d.viewmode->itemIndex(), 3);
  EXPECT_EQ(d.layout->itemIndex(), 0);
  EXPECT_EQ(d.inmode->itemIndex(), 0);
  EXPECT_EQ(d.outmode->itemIndex(), 0);
  EXPECT_EQ(d.filter->count(), 7);
  EXPECT_EQ(d.filter->currentIndex(), 4);
  EXPECT_EQ(d.filter->itemText(0), "All files(*.*)");

  // "Only Content", then Save: the file changes, the running window does not.
  QTest::mouseClick(d.findChild<QWidget*>("layout_4"), Qt::LeftButton);
  d.findChild<QWidget*>("inmode_3")->setProperty("checked", true);
  d.Edit1->setText("not/a/folder"); // stored as typed, not checked
  QTest::mouseClick(d.Button2, Qt::LeftButton);
  EXPECT_EQ(
      fileBytes(configPath()),
      "[IniParas]\r\nIniDir=not/a/folder\r\nINMode=3\r\nOUTMode=0\r\nSortBy=2\r\nViewMode=3\r\n"
      "Layout=4\r\nFilter=4\r\n");
  EXPECT_EQ(w.LayoutMode, WindowLayout::TreeListLeft);
  EXPECT_TRUE(d.isVisible()); // Save leaves the dialog open
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(SettingsDialogTest, CloseWithoutSaveLeavesTheFileAsItWas) {
  TForm1& w = startIn("");
  const QByteArray before = fileBytes(configPath());
  {
    TForm3 d(&w);
    d.show();
    d.sortby->setItemIndex(3);
    d.Edit1->setText("/elsewhere/");
    QTest::mouseClick(d.Button3, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
  }
  EXPECT_EQ(fileBytes(configPath()), before);
}

TEST_F(SettingsDialogTest, MissingFileShowsDefaultsAndSaveCreatesIt) {
  TForm1& w = startIn("");
  QFile::remove(configPath());
  TForm3 d(&w);
  d.show();
  EXPECT_EQ(d.Edit1->text(), "");
  EXPECT_EQ(d.sortby->itemIndex(), 0);
  EXPECT_EQ(d.viewmode->itemIndex(), 0);
  EXPECT_EQ(d.layout->itemIndex(), 1);
  EXPECT_EQ(d.inmode->itemIndex(), 1);
  EXPECT_EQ(d.outmode->itemIndex(), 1);
  EXPECT_EQ(d.filter->currentIndex(), 0);
  d.Button2Click();
  EXPECT_EQ(
      fileBytes(configPath()),
      "[IniParas]\r\nIniDir=\r\nSortBy=0\r\nViewMode=0\r\nLayout=1\r\nFilter=0\r\nINMode=1\r\n"
      "OUTMode=1\r\n");
}

TEST_F(SettingsDialogTest, ValuesWithoutAnItemAreWrittenAsMinusOne) {
  TForm1& w = startIn("", "Filter=99\r\nSortBy=7\r\n");
  TForm3 d(&w);
  d.show();
  EXPECT_EQ(d.filter->currentIndex(), -1);
  EXPECT_EQ(d.sortby->itemIndex(), -1);
  d.Button2Click();
  const QByteArray saved = fileBytes(configPath());
  EXPECT_TRUE(saved.contains("\r\nFilter=-1\r\n")) << saved.toStdString();
  EXPECT_TRUE(saved.contains("\r\nSortBy=-1\r\n")) << saved.toStdString();
}

TEST_F(SettingsDialogTest, FolderPickerAppendsOneSlashAndCancelChangesNothing) {
  TForm1& w = startIn("");
  std::optional<QString> answer = work() + "/chosen";
  QString caption;
  dialogs::Overrides o;
  o.pickFolder = [&](QWidget*, const QString& c, const QString&) {
    caption = c;
    return answer;
  };
  dialogs::setOverrides(o);
  TForm3 d(&w);
  d.show();
  QTest::mouseClick(d.Button1, Qt::LeftButton);
  EXPECT_EQ(caption, "Please select directory");
  EXPECT_EQ(d.Edit1->text(), work() + "/chosen/");
  answer = QStringLiteral("/");
  d.Button1Click();
  EXPECT_EQ(d.Edit1->text(), "/");
  answer.reset();
  d.Button1Click();
  EXPECT_EQ(d.Edit1->text(), "/");
}

TEST_F(SettingsDialogTest, ConfigItemOpensTheDialogModallyAndDestroysItAfterwards) {
  TForm1& w = startIn("");
  ASSERT_TRUE(menuAction("config2")->isEnabled());
  QString title;
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    title = modal->windowTitle();
    QTest::mouseClick(modal->findChild<QPushButton*>("Button3"), Qt::LeftButton);
  });
  menuAction("config2")->trigger();
  EXPECT_EQ(title, "Quintex Config");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(w.findChild<TForm3*>(), nullptr);
}

TEST_F(SettingsDialogTest, SavedChoicesApplyAtTheNextStart) {
  makeFile("next/a.txt");
  makeFile("next/b.txt");
  TForm1* w = &startIn("");
  {
    TForm3 d(w);
    d.show();
    d.Edit1->setText(work() + "/next/");
    d.layout->setItemIndex(0);
    d.viewmode->setItemIndex(1);
    d.sortby->setItemIndex(0);
    d.Button2Click();
  }
  window.reset();
  w = &start();
  EXPECT_EQ(w->TreePath(), work() + "/next");
  EXPECT_EQ(w->LayoutMode, WindowLayout::TreeListLeft);
  EXPECT_EQ(w->ListViewMode, ListViewStyle::List);
  EXPECT_EQ(shownNames(*w), (QStringList{"b.txt", "a.txt"}));
}
