// The main window as built: menus, tool bar, panes, status bar, history menu.
#include "window_fixture.h"

#include "app/status_panels.h"
#include "app/window_animation.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QToolBar>
#include <QIcon>

using namespace quintex;
using quintex::test::MainWindowTest;

namespace {

QStringList visibleCaptions(const QMenu* menu) {
  QStringList out;
  for (const QAction* a : menu->actions()) {
    if (!a->isVisible()) continue;
    out << (a->isSeparator() ? QStringLiteral("-") : a->text());
  }
  return out;
}

} // namespace

TEST_F(MainWindowTest, MenuBarHasTheMenusInOrder) {
  TForm1& w = start();
  QStringList titles;
  for (const QAction* a : w.menuBar()->actions()) titles << a->text();
  EXPECT_EQ(titles, (QStringList{"&File", "&View", "&Config", "&Edit", "&Image", "&Music", "&Tools",
                                 "F&olders", "&Help"}));
  EXPECT_EQ(w.windowTitle(), "Quintex 3.7");
}

TEST_F(MainWindowTest, MenuItemsCarryTheirCaptionsShortcutsAndStates) {
  start();
  struct Row {
    const char* name;
    const char* caption;
    const char* shortcut;
    bool checked;
  } rows[] = {
      {"Normal1", "Normal", "Ctrl+Alt+N", true},
      {"Ascii1", "Ascii", "Ctrl+Alt+A", false},
      {"Hex1", "Hex", "Ctrl+Alt+H", false},
      {"Previousfile1", "&Previous file", "F11", false},
      {"Nextfile1", "&Next file", "F12", false},
      {"Exit1", "E&xit", "Ctrl+Alt+X", false},
      {"viewSB", "StatusBar", "", true},
      {"ShowFileListsGrids1", "Show grid ", "", true},
      {"menuV4", "Left:None   Right:List+Content", "", false},
      {"menuL4", "Top:List   Down:Content", "", false},
      {"Font1", "&Font...", "", false},
      {"Undo1", "&Undo", "Ctrl+Z", false},
      {"Redo1", "&Redo", "Ctrl+Shift+Z", false},
      {"Copy1", "Cop&y", "Ctrl+C", false},
      {"SelectAll1", "Select All", "Ctrl+A", false},
      {"Find1", "&Find...", "Ctrl+F", false},
      {"FindAgain1", "Find Again", "F3", false},
      {"Save1", "&Save", "Ctrl+S", false},
      {"SaveAs1", "Save &As...", "", false},
      {"Wrap1", "Wrap", "", true},
      {"More1", "More", "Ctrl+I", false},
      {"ActualSize1", "Actual Size", "Ctrl+Alt+I", false},
      {"AutoBestfit1", "Best fit", "Ctrl+Alt+O", true},
      {"RorateLeft1", "Rorate -90", "Ctrl+L", false},
      {"Streched1", "Streched", "", false},
      {"Stopplay1", "Stop play", "", false},
      {"convert1", "Number &convert...", "", false},
      {"Extract1", "Zip E&xtract...", "", false},
      {"SaveafileasHEXmode1", "Save current file in HEX mode", "", false},
      {"EditFolderList1", "Edit FolderList", "", false},
      {"Mailto1", "Mail to:support@quintex.example.org", "", false},
      {"About1", "&About...", "", false},
  };
  for (const Row& r : rows) {
    QAction* a = menuAction(r.name);
    ASSERT_NE(a, nullptr) << r.name;
    EXPECT_EQ(a->text(), r.caption) << r.name;
    EXPECT_EQ(a->shortcut().toString(), r.shortcut) << r.name;
    EXPECT_EQ(a->isChecked(), r.checked) << r.name;
  }
}

TEST_F(MainWindowTest, HiddenItemsNeverAppearAndUnbuiltCommandsAreDisabled) {
  TForm1& w = start();
  EXPECT_EQ(visibleCaptions(w.findChild<QMenu*>("Media1")),
            (QStringList{"Edit playlist", "Play a playlist", "Stop play"}));
  EXPECT_FALSE(visibleCaptions(w.findChild<QMenu*>("Tools1")).contains("File Type Dictionary"));
  for (const char* name : {"Font1", "More1", "Stopplay1", "Extract1"})
    EXPECT_FALSE(menuAction(name)->isEnabled()) << name;
  for (const char* name : {"Normal1", "Exit1", "viewSB", "About1", "Help2", "Searchfiles1"})
    EXPECT_TRUE(menuAction(name)->isEnabled()) << name;
}

TEST_F(MainWindowTest, ToolBarButtonsHaveTheirHintsAndInitialStates) {
  TForm1& w = start();
  struct Row {
    const char* name;
    const char* hint;
    bool enabled;
  } rows[] = {
      {"up", "To Up folder", true},
      {"searchfiles", "Search files in disk", true},
      {"bviewtype", "Change FileListMode", true},
      {"bnext", "Show Next File", true},
      {"bprev", "Show Previous File", true},
      {"bnormal", "Show file in normal mode", true},
      {"bascii", "Show file in ASCII mode", true},
      {"bhex", "Show file in Hex mode", true},
      {"zoomout", "Zoom out", false},
      {"rorate", "Image Rotate to Right", false},
      {"rotateleft", "Image Rotate to Left", false},
      {"playlist", "Select a playlist to play", true}, // the playlists are built
      {"stop", "Stop play", false},
      {"utf8", "Encode With UTF-8", false},
      {"bextract", "Extract...", false},
  };
  for (const Row& r : rows) {
    auto* b = w.findChild<QToolButton*>(r.name);
    ASSERT_NE(b, nullptr) << r.name;
    EXPECT_EQ(b->toolTip(), r.hint) << r.name;
    EXPECT_EQ(b->isEnabled(), r.enabled) << r.name;
  }
  EXPECT_TRUE(w.bnormal->isChecked());
  EXPECT_FALSE(w.layout->isVisible());
  EXPECT_EQ(w.filter->width(), 225);
}

TEST_F(MainWindowTest, PanesAndViewerSlotsExistByName) {
  TForm1& w = start();
  for (const char* name :
       {"tree",        "list",      "slist",     "PageControl1", "pcontent",
        "Panel3",      "Panel2",    "hexedit",   "flash",        "Pdf1",
        "bs",          "sbox",      "ole",       "sboximg",      "img",
        "real",        "ListView1", "richedit",  "ScrollAvi",    "Panel1",
        "Splitter1",   "Splitter2", "Splitter3", "Timer1",       "TfrmSearchFiles",
        "TFormWav2Mp3"})
    EXPECT_NE(w.findChild<QObject*>(name), nullptr) << name;
  EXPECT_EQ(w.pcontent->count(), 10);
  EXPECT_FALSE(w.Panel3->isVisible());
  EXPECT_FALSE(w.Panel2->isVisible());
  EXPECT_EQ(w.Browser->PageControl1->tabText(0), "FileList");
  EXPECT_EQ(w.Browser->PageControl1->tabText(1), "SearchResult");
}

TEST_F(MainWindowTest, StatusBarHasEightPanelsSizedToTheirText) {
  TForm1& w = start();
  for (int i = 0; i < 8; ++i)
    EXPECT_NE(w.findChild<QWidget*>(QStringLiteral("panel%1").arg(i)), nullptr);
  EXPECT_EQ(w.StatusBar1->panelWidth(3), 50);
  w.SetStatusPanel(3, "a longer panel text");
  EXPECT_EQ(w.StatusBar1->panelWidth(3),
            w.fontMetrics().horizontalAdvance("a longer panel text") + 20);
  menuAction("viewSB")->trigger();
  EXPECT_FALSE(w.StatusBar1->isVisible());
  EXPECT_FALSE(menuAction("viewSB")->isChecked());
}

TEST_F(MainWindowTest, HistoryMenuListsEntriesBeforeExitWithASeparator) {
  TForm1& w = start();
  EXPECT_EQ(
      visibleCaptions(w.Menu.File1),
      (QStringList{"Normal", "Ascii", "Hex", "-", "&Previous file", "&Next file", "-", "E&xit"}));
  const QString a = makeFile("a.txt"), b = makeFile("b & c.txt");
  w.OpenFile(a);
  w.OpenFile(b);
  EXPECT_EQ(visibleCaptions(w.Menu.File1),
            (QStringList{"Normal", "Ascii", "Hex", "-", "&Previous file", "&Next file", "-",
                         "&1:" + QString(b).replace("&", "&&"), "&2:" + a, "-", "E&xit"}));
  // Choosing an entry opens it: it moves to the top.
  menuAction("HistoryItem1")->trigger();
  EXPECT_EQ(w.CurrentFile, a);
  EXPECT_EQ(w.Menu.File1->actions()[7]->text(), "&1:" + a);
  EXPECT_EQ(w.Menu.File1->actions().size(), 11);
}

TEST_F(MainWindowTest, SevenFilesLeaveSixAndARepeatMovesToTheTop) {
  TForm1& w = start();
  QStringList files;
  for (int i = 1; i <= 7; ++i) files << makeFile(QStringLiteral("f%1.txt").arg(i));
  for (const QString& f : files) w.OpenFile(f);
  w.OpenFile(files[4]); // the third newest
  QStringList shown;
  for (int i = 0; i < 6; ++i) shown << w.Menu.File1->actions()[7 + i]->data().toString();
  EXPECT_EQ(shown, (QStringList{files[4], files[6], files[5], files[3], files[2], files[1]}));
}

TEST_F(MainWindowTest, ExitStoresTheHistoryAndEmptiesTheRestOfTheItems) {
  writeConfig("OUTMode=0\r\n");
  TForm1& w = start();
  w.OpenFile(makeFile("one.txt"));
  w.OpenFile(makeFile("two.txt"));
  w.close();
  EXPECT_EQ(storedHistory(),
            (QStringList{work() + "/two.txt", work() + "/one.txt", "", "", "", ""}));
}

TEST_F(MainWindowTest, HistoryLoadsUpToTheFirstEmptyItem) {
  {
    QSettings s(configHome() + "/quintex/quintex.ini", QSettings::IniFormat);
    s.setValue("HISTORYFILES/Item0", "/x/first.txt");
    s.setValue("HISTORYFILES/Item1", "");
    s.setValue("HISTORYFILES/Item2", "/x/third.txt");
  }
  TForm1& w = start();
  EXPECT_EQ(w.History.entries(), std::vector<std::string>{"/x/first.txt"});
  EXPECT_EQ(w.Menu.File1->actions()[7]->text(), "&1:/x/first.txt");
}

TEST_F(MainWindowTest, DisplayModeButtonsAndItemsMoveTogether) {
  TForm1& w = start();
  QTest::mouseClick(w.bhex, Qt::LeftButton);
  EXPECT_EQ(w.DisplayMode, DisplayMode::Hex);
  EXPECT_TRUE(menuAction("Hex1")->isChecked());
  EXPECT_FALSE(w.bnormal->isChecked());
  EXPECT_TRUE(w.CurrentFile.isEmpty()); // nothing was shown
  menuAction("Ascii1")->trigger();
  EXPECT_TRUE(w.bascii->isChecked());
  EXPECT_EQ(w.DisplayMode, DisplayMode::Ascii);
}

TEST_F(MainWindowTest, ClosingAnimationPlaysAfterTheHistoryIsSaved) {
  writeConfig("OUTMode=3\r\nINMode=0\r\n");
  TForm1& w = start();
  EXPECT_EQ(w.findChild<WindowAnimation*>(), nullptr);
  w.OpenFile(makeFile("kept.txt"));
  EXPECT_FALSE(w.close()); // the window stays while the animation wipes it away
  EXPECT_EQ(storedHistory().first(), work() + "/kept.txt");
  auto* a = w.findChild<WindowAnimation*>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->kind(), AnimationKind::Closing);
  EXPECT_EQ(a->mode(), 3);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, kAnimationMs + 3000));
}

TEST(WindowAnimationArea, CoversTheRightPartHalfWay) {
  // Opening reveals; closing hides from the centre (1) or wipes in the direction (2 to 4).
  struct Case {
    AnimationKind kind;
    int mode;
    QPoint covered, shown;
  } cases[] = {
      {AnimationKind::Opening, 1, {5, 5}, {50, 50}},
      {AnimationKind::Opening, 2, {90, 90}, {10, 10}},
      {AnimationKind::Opening, 3, {90, 10}, {10, 90}},
      {AnimationKind::Opening, 4, {10, 90}, {90, 10}},
      {AnimationKind::Closing, 1, {5, 5}, {50, 50}},
      {AnimationKind::Closing, 2, {10, 10}, {90, 90}},
      {AnimationKind::Closing, 3, {10, 90}, {90, 10}},
      {AnimationKind::Closing, 4, {90, 10}, {10, 90}},
  };
  for (const Case& c : cases) {
    const QPainterPath p = coveredArea(c.kind, c.mode, 100, 100, 0.5);
    EXPECT_TRUE(p.contains(c.covered)) << c.mode;
    EXPECT_FALSE(p.contains(c.shown)) << c.mode;
  }
  for (int mode : {0, 5, -1, 7}) EXPECT_FALSE(isAnimated(mode));
}

// A disabled tool button's icon is drawn faint, not merely a shade lighter than an enabled
// one; checked with the desktop's icon theme (light grey icons) when it is installed, and
// with the style's own icons that stand in without a theme.
TEST_F(MainWindowTest, DisabledToolButtonsLookDisabled) {
  const QStringList paths = QIcon::themeSearchPaths();
  const QString theme = QIcon::themeName();
  for (const bool desktopTheme : {false, true}) {
    SCOPED_TRACE(desktopTheme ? "Adwaita" : "style icons");
    if (desktopTheme) {
      if (!QFileInfo::exists("/usr/share/icons/Adwaita/index.theme")) continue;
      QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
      QIcon::setThemeName(QStringLiteral("Adwaita"));
      window.reset();
    }
    TForm1& w = start();
    const auto meanAlpha = [](const QPixmap& p) {
      const QImage image = p.toImage().convertToFormat(QImage::Format_ARGB32);
      double sum = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) sum += qAlpha(image.pixel(x, y));
      return sum / (image.width() * image.height());
    };
    int checked = 0;
    for (QToolButton* b : w.ToolBar1->findChildren<QToolButton*>()) {
      // Qt's own extension arrow of the bar is not one of ours.
      if (b->icon().isNull() || b->objectName().startsWith("qt_")) continue;
      SCOPED_TRACE(b->objectName().toStdString());
      const QSize size = w.ToolBar1->iconSize();
      const double normal = meanAlpha(b->icon().pixmap(size, QIcon::Normal));
      const double disabled = meanAlpha(b->icon().pixmap(size, QIcon::Disabled));
      ASSERT_GT(normal, 0);
      EXPECT_LT(disabled, normal / 2);
      ++checked;
    }
    EXPECT_GE(checked, 8); // up, search, the view and step buttons, the display modes at least
    // What the user sees: the button drawn disabled differs from the same button enabled.
    QToolButton* zoom = w.rorate;
    ASSERT_FALSE(zoom->isEnabled());
    const QImage off = zoom->grab().toImage();
    zoom->setEnabled(true);
    EXPECT_NE(zoom->grab().toImage(), off);
  }
  QIcon::setThemeSearchPaths(paths);
  QIcon::setThemeName(theme);
}
