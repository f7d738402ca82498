// Both dialogs driven through the running main window on trees made at test time; the found
// sets checked against grep and find.
#include "app/window_fixture.h"

#include "browser/search_results_model.h"
#include "platform/dialogs.h"
#include "support/temp_dir.h"
#include "tools/search/copy_dialog.h"
#include "tools/search/search_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using namespace quintex;

namespace {

class SearchDialogTest : public test::MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    dialogs::Overrides o;
    o.information = [this](const QString& caption, const QString& text) {
      messages << caption + "|" + text;
    };
    dialogs::setOverrides(o);
  }
  void TearDown() override {
    dialogs::setOverrides({});
    MainWindowTest::TearDown();
  }

  TfrmSearchFiles& openSearch() {
    if (!window) {
      writeConfig("INMode=0\r\nOUTMode=0\r\n"); // no window animations
      start();
    }
    menuAction("Searchfiles1")->trigger();
    return *window->frmSearchFiles;
  }

  struct Criteria {
    QStringList keywords{}; // sk1..sk5
    QStringList types{};
    bool name = true, body = false, caseSensitive = false, orLogic = false;
  };
  void fill(TfrmSearchFiles& d, const QString& folder, const Criteria& c) {
    d.SearchPathEdit->setText(folder);
    for (int i = 0; i < 5; ++i) {
      d.sk[static_cast<std::size_t>(i)]->setText(c.keywords.value(i));
      d.ft[static_cast<std::size_t>(i)]->setText(c.types.value(i));
    }
    d.cbName->setChecked(c.name);
    d.cbBody->setChecked(c.body);
    d.cbCaseSensitive->setChecked(c.caseSensitive);
    d.andorItems->button(c.orLogic ? 1 : 0)->setChecked(true);
  }
  std::set<std::string> rows() const {
    std::set<std::string> out;
    const SearchResultsModel& m = *window->Browser->slistModel;
    for (int r = 0; r < m.rowCount(); ++r) out.insert(m.row(r).path);
    return out;
  }
  static std::set<std::string> reference(const std::string& command) {
    std::set<std::string> out;
    std::istringstream in(test::runCommand(command));
    for (std::string l; std::getline(in, l);) {
      const auto dbl = l.find("//");
      if (dbl != std::string::npos) l.erase(dbl, 1);
      if (!l.empty()) out.insert(l);
    }
    return out;
  }
  QString tree() const { return work() + "/tree"; }
  std::string treeStd() const { return tree().toStdString(); }

  QStringList messages;
};

} // namespace

TEST_F(SearchDialogTest, ControlsAndTheirTexts) {
  TfrmSearchFiles& d = openSearch();
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(d.windowTitle(), "Search Files");
  EXPECT_EQ(d.SearchPathEdit->text(), QDir::homePath() + "/");
  EXPECT_EQ(d.cbName->text(), "Find in File Name ");
  EXPECT_TRUE(d.cbName->isChecked());
  EXPECT_FALSE(d.cbBody->isChecked());
  EXPECT_TRUE(d.cbSub->isChecked());
  EXPECT_EQ(d.types->title(),
            "You can give at most 5 file types (e.g. : txt htm)  If you do not "
            "give any file type ,search all .");
  EXPECT_EQ(d.andor->title(), "Logic relation among the keywords");
  EXPECT_EQ(d.Button1->text(), "Search");
  EXPECT_TRUE(d.Label1->text().isEmpty());
  EXPECT_TRUE(d.Label3->text().isEmpty());
  EXPECT_EQ(d.Label3->width(), 1024);
  EXPECT_TRUE(window->searchfiles->isEnabled());
  TfrmCopy& c = *window->frmCopy;
  menuAction("Copysearchedfilestonewfolder1")->trigger();
  EXPECT_TRUE(c.isVisible());
  EXPECT_EQ(c.windowTitle(), "Copy found files to  new folder");
  EXPECT_EQ(c.DestPath->text(), QDir::homePath() + "/New Folder1/");
  EXPECT_EQ(c.Button1->text(), "&Start Copy");
}

TEST_F(SearchDialogTest, FoundSetsMatchGrepAndFind) {
  const std::string t = treeStd();
  // The chunk border: the keyword's bytes start 3 bytes before 1,048,576 and end after it.
  QByteArray border(1048576 + 100, 'a');
  border.replace(1048576 - 3, 9, "borderkey");
  makeFile("tree/big/border.dat", border);
  makeFile("tree/a/1.txt", "ALPHA one THREE");
  makeFile("tree/a/2.TXT", "alpha two");
  makeFile("tree/a/3.txt.bak", "alpha three");
  makeFile("tree/b/noext", "alpha");
  makeFile("tree/b/caf\xC3\xA9-name.htm", QByteArray("x \xC9t\xC9 y")); // Windows-1252 ÉTÉ
  makeFile("tree/b/five.htm", "just five");
  makeFile("tree/b/nul.bin", QByteArray("\0alpha\0", 7));
  ASSERT_EQ(::mkfifo((t + "/b/pipe").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("..", (t + "/b/loop").c_str()), 0);
  const std::string all = "find " + t + " -type f";
  struct Case {
    const char* what;
    Criteria c;
    std::string reference;
  } cases[] = {
      {"chunk border", {{"borderkey"}, {}, false, true, true}, "grep -rlF -D skip borderkey " + t},
      {"any case, also the first file",
       {{"alpha"}, {}, false, true},
       "LC_ALL=C grep -rliF -D skip alpha " + t},
      {"Windows-1252 folding",
       {{"\xC3\xA9t\xC3\xA9"}, {}, false, true},
       "find " + t + " -name 'caf*'"},
      {"AND with a gap",
       {{"alpha", "", "three"}, {}, false, true},
       "LC_ALL=C grep -rliF -D skip alpha " + t + " | xargs grep -liF three"},
      {"OR with keyword 5",
       {{"", "", "", "", "five"}, {}, true, false, true},
       "find " + t + " -type f -name '*five*'"},
      {"types",
       {{}, {"txt", " HTM "}},
       "find " + t + " -type f \\( -iname '*.txt' -o -iname '*.htm' \\)"},
      {"both boxes cleared, no keyword", {{}, {}, false, false}, all},
  };
  TfrmSearchFiles& d = openSearch();
  for (const Case& c : cases) {
    fill(d, tree(), c.c);
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    const std::set<std::string> expected = reference(c.reference);
    ASSERT_FALSE(expected.empty()) << c.what;
    EXPECT_EQ(rows(), expected) << c.what;
    EXPECT_EQ(d.Label1->text(), "Searching...End.") << c.what;
    EXPECT_EQ(d.Label3->text(), QStringLiteral("Total %1 files found.").arg(expected.size()))
        << c.what;
    EXPECT_EQ(window->Browser->PageControl1->currentIndex(), 1) << c.what;
    EXPECT_FALSE(window->SearchRunning);
    EXPECT_EQ(d.Button1->text(), "Search");
  }
  // A missing path: nothing, and the total says so.
  fill(d, tree() + "/missing", {{"alpha"}});
  QTest::mouseClick(d.Button1, Qt::LeftButton);
  EXPECT_EQ(window->Browser->slistModel->rowCount(), 0);
  EXPECT_EQ(d.Label3->text(), "Total 0 files found.");
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(SearchDialogTest, KeywordsWithBothBoxesClearedOnlyAsk) {
  makeFile("tree/x.txt", "x");
  TfrmSearchFiles& d = openSearch();
  fill(d, tree(), {{"x"}, {}, false, false});
  QTest::mouseClick(d.Button1, Qt::LeftButton);
  EXPECT_EQ(messages, QStringList{"Quintex|\"Find in file name\" and \"Find in file body\" must be "
                                  "at least one checked!"});
  EXPECT_TRUE(d.Label1->text().isEmpty());
  EXPECT_EQ(d.Button1->text(), "Search");
  EXPECT_EQ(window->Browser->PageControl1->currentIndex(), 0);
}

TEST_F(SearchDialogTest, StopActsWithinAFileAndATreeClickGoesBackToTheFileList) {
  // A sparse file of 2 GiB holding the keyword at its very end: only a search that reads it
  // to the end lists it.
  makeFile("tree/small/found.txt", "needle");
  const std::string big = treeStd() + "/huge.dat";
  ASSERT_EQ(::truncate(makeFile("tree/huge.dat", "").toStdString().c_str(), 2147483648LL - 6), 0);
  {
    FILE* f = std::fopen(big.c_str(), "ab");
    std::fputs("needle", f);
    std::fclose(f);
  }
  TfrmSearchFiles& d = openSearch();
  fill(d, tree(), {{"needle"}, {}, false, true});
  bool sawStop = false, disabled = false;
  QTimer::singleShot(0, [&] {
    sawStop = d.Button1->text() == "Stop" && window->SearchRunning;
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    disabled = d.Button1->text() == "Search" && !d.Button1->isEnabled();
    // A folder chosen in the tree while the search runs: back to the file list.
    window->SetTreePath(work());
  });
  QTest::mouseClick(d.Button1, Qt::LeftButton);
  EXPECT_TRUE(sawStop);
  EXPECT_TRUE(disabled);
  EXPECT_TRUE(d.Button1->isEnabled());
  EXPECT_EQ(d.Label1->text(), "Searching...End.");
  EXPECT_EQ(d.Label3->text(),
            QStringLiteral("Total %1 files found.").arg(window->Browser->slistModel->rowCount()));
  EXPECT_EQ(rows().count(big), 0u);
  EXPECT_EQ(window->Browser->PageControl1->currentIndex(), 0);
  EXPECT_FALSE(window->SearchRunning);
}

TEST_F(SearchDialogTest, ClosingTheWindowDuringASearchStopsItAndClosesAfter) {
  makeFile("tree/huge.dat", "");
  const std::string big = treeStd() + "/huge.dat";
  ASSERT_EQ(::truncate(big.c_str(), 2147483648LL - 6), 0);
  {
    FILE* f = std::fopen(big.c_str(), "ab");
    std::fputs("needle", f);
    std::fclose(f);
  }
  TfrmSearchFiles& d = openSearch();
  fill(d, tree(), {{"needle"}, {}, false, true});
  bool heldOpen = false;
  QTimer::singleShot(0, [&] {
    window->close();
    heldOpen = window->isVisible() && d.walking();
  });
  QTest::mouseClick(d.Button1, Qt::LeftButton);
  EXPECT_TRUE(heldOpen);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(rows().count(big), 0u);
}

TEST_F(SearchDialogTest, ARowShowsPathSizeTypeAndTimeAndOpensTheFile) {
  const QString p = makeFile("tree/readme.txt", "hello there");
  struct utimbuf times {};
  times.actime = times.modtime = 1700000001; // odd second: shown at two-second resolution
  ASSERT_EQ(::utime(p.toLocal8Bit().constData(), &times), 0);
  TfrmSearchFiles& d = openSearch();
  fill(d, tree() + "/", {{"READ"}});
  QTest::mouseClick(d.Button1, Qt::LeftButton);
  const SearchResultsModel& m = *window->Browser->slistModel;
  ASSERT_EQ(m.rowCount(), 1);
  EXPECT_EQ(m.data(m.index(0, 0), Qt::DisplayRole).toString(), p);
  EXPECT_EQ(m.data(m.index(0, 1), Qt::DisplayRole).toString(), "11");
  EXPECT_FALSE(m.data(m.index(0, 2), Qt::DisplayRole).toString().isEmpty());
  const QDateTime local = QDateTime::fromSecsSinceEpoch(1700000000, Qt::LocalTime);
  EXPECT_TRUE(m.data(m.index(0, 3), Qt::DisplayRole)
                  .toString()
                  .startsWith(QLocale().toString(local.date(), QLocale::ShortFormat) + " "));
  EXPECT_TRUE(m.data(m.index(0, 3), Qt::DisplayRole)
                  .toString()
                  .contains(QLocale().toString(local.time(), QStringLiteral("mm"))));
  const QDateTime midnight(QDate(2020, 5, 6), QTime(0, 0), Qt::LocalTime);
  EXPECT_EQ(SearchResultsModel::timeText(midnight.toSecsSinceEpoch()),
            QLocale().toString(midnight.date(), QLocale::ShortFormat));
  // Case sensitive: READ no longer finds readme.txt.
  d.cbCaseSensitive->setChecked(true);
  QTest::mouseClick(d.Button1, Qt::LeftButton);
  EXPECT_EQ(m.rowCount(), 0);
  d.cbCaseSensitive->setChecked(false);
  QTest::mouseClick(d.Button1, Qt::LeftButton);
  window->bnextClick();
  EXPECT_EQ(window->CurrentFile, p);
}

namespace {
class CopyDialogTest : public SearchDialogTest {
protected:
  // Searches `tree` for every file, then copies with `overwrite` into `dest`; the log's lines.
  QStringList searchAndCopy(const QString& dest, bool overwrite,
                            const std::function<void(TfrmCopy&)>& during = {}) {
    TfrmSearchFiles& d = openSearch();
    fill(d, tree(), {{}, {}});
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    menuAction("Copysearchedfilestonewfolder1")->trigger();
    TfrmCopy& c = *window->frmCopy;
    c.DestPath->setText(dest);
    c.rItems->button(overwrite ? 1 : 0)->setChecked(true);
    QMetaObject::Connection hook;
    if (during) hook = QObject::connect(c.Memo1, &QPlainTextEdit::textChanged, [&] { during(c); });
    QTest::mouseClick(c.Button1, Qt::LeftButton);
    QObject::disconnect(hook);
    EXPECT_EQ(c.Button1->text(), "Start Copy");
    return c.Memo1->toPlainText().split('\n');
  }
  QStringList fileLog(const QString& src, const QString& dst, bool ok) {
    return {src + "   Copying...", "->" + dst, ok ? "OK" : "FAILED", " "};
  }
  const QString rule = QString(78, '-');
};
} // namespace

TEST_F(CopyDialogTest, SkipAndOverWriteWithTwoSameNames) {
  for (bool overwrite : {false, true}) {
    for (const char* folder : {"tree/a/same.txt", "tree/b/same.txt"}) {
      const QString p = makeFile(folder, folder);
      ASSERT_EQ(::chmod(p.toLocal8Bit().constData(), 0604), 0);
    }
    const QString dest = work() + (overwrite ? "/over" : "/skip"); // no trailing "/"
    const QStringList log = searchAndCopy(dest, overwrite);
    const SearchResultsModel& m = *window->Browser->slistModel;
    ASSERT_EQ(m.rowCount(), 2);
    const QString first = m.path(0), second = m.path(1);
    QStringList expected{"Now begin to copy...", rule};
    expected << fileLog(first, dest + "/same.txt", true)
             << fileLog(second, dest + "/same.txt", overwrite) << rule
             << QStringLiteral("Copy end.  Total %1 files copyed; %2 files failed.")
                    .arg(overwrite ? 2 : 1)
                    .arg(overwrite ? 0 : 1);
    EXPECT_EQ(log, expected);
    const QString copied = dest + "/same.txt", from = overwrite ? second : first;
    EXPECT_EQ(test::readFile(copied.toStdString()), test::readFile(from.toStdString()));
    struct stat a {
    }, b{};
    ::stat(copied.toLocal8Bit().constData(), &a);
    ::stat(from.toLocal8Bit().constData(), &b);
    EXPECT_EQ(a.st_mode & 0777, 0604u);
    EXPECT_EQ(a.st_mtim.tv_sec, b.st_mtim.tv_sec);
    EXPECT_EQ(a.st_mtim.tv_nsec, b.st_mtim.tv_nsec);
  }
}

TEST_F(CopyDialogTest, MissingParentStopAndTheFileOntoItself) {
  for (int i = 0; i < 5; ++i) makeFile(QStringLiteral("tree/f%1.txt").arg(i), "x");
  EXPECT_EQ(searchAndCopy(work() + "/no/such/", false), QStringList{"Create directory Failed."});
  EXPECT_FALSE(QFileInfo::exists(work() + "/no"));

  // Stop after two files: the summary counts what was handled.
  int oks = 0;
  const QStringList log = searchAndCopy(work() + "/stopped/", false, [&](TfrmCopy& c) {
    if (c.Memo1->document()->lastBlock().text() == "OK" && ++oks == 2 &&
        c.Button1->text() == "Stop")
      QTest::mouseClick(c.Button1, Qt::LeftButton);
  });
  ASSERT_GE(log.size(), 2);
  EXPECT_EQ(log.mid(log.size() - 2),
            (QStringList{rule, "Copy end.  Total 2 files copyed; 0 files failed."}));
  EXPECT_EQ(QDir(work() + "/stopped").entryList(QDir::Files).size(), 2);

  // The found files' own folder as destination, overwriting: each is itself, FAILED, untouched.
  const QStringList self = searchAndCopy(tree(), true);
  EXPECT_EQ(self.last(), "Copy end.  Total 0 files copyed; 5 files failed.");
  EXPECT_EQ(test::readFile((tree() + "/f0.txt").toStdString()), "x");
}
