// The offer to decode a uuencoded archive shown in the archive list: No leaves the list as it
// is, Yes decodes into a private temporary folder, lists the decoded archive's members below
// the row shown, and Extract then acts on the decoded archive.
#include "../app/window_fixture.h"

#include "app/status_panels.h"
#include "archive/archive_list_model.h"
#include "archive/archive_slot.h"
#include "archive/engine/reader.h"
#include "archive/extract_dialog.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>
#include <sys/stat.h>

using namespace quintex;

class DecodeOfferTest : public test::MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    dialogs::Overrides o;
    o.information = [this](const QString& c, const QString& t) { infos << c + "|" + t; };
    o.askYesNo = [this](const QString&, const QString& text) {
      questions << text;
      return answer;
    };
    dialogs::setOverrides(o);
    writeConfig("INMode=0\r\nOUTMode=0\r\n");
    w = &start();
    qputenv("TMPDIR", (work() + "/tmp").toLocal8Bit());
    QDir().mkpath(work() + "/tmp");
    // A zip of two members, uuencoded as a mail would carry it, under an archive extension.
    const QString zip = makeZip("inner.zip", "", {"one.txt", "sub/two.txt"});
    test::runCommand(
        ("cd '" + work() + "' && uuencode inner.zip inner.zip > mail.arc").toStdString());
  }
  void TearDown() override {
    dialogs::setOverrides({});
    qunsetenv("TMPDIR");
    MainWindowTest::TearDown();
  }
  QStringList names() const {
    QStringList out;
    for (int r = 0; r < w->archiveSlot->ListView1Model->rowCount(); ++r)
      out << w->archiveSlot->ListView1Model->cellText(r, 0);
    return out;
  }

  TForm1* w = nullptr;
  bool answer = false;
  QStringList infos, questions;
};

TEST_F(DecodeOfferTest, NoKeepsTheEncodedRowOnly) {
  if (test::runCommand("command -v uuencode").empty()) GTEST_SKIP();
  answer = false;
  w->OpenFile(work() + "/mail.arc");
  EXPECT_EQ(questions, QStringList{"Decode archive to a temp folder and open it?"});
  EXPECT_EQ(names(), QStringList{"inner.zip"});
  EXPECT_EQ(QString::fromStdString(w->archiveSlot->ArcReader1->ArchiveFile()),
            work() + "/mail.arc");
  EXPECT_TRUE(QDir(work() + "/tmp").isEmpty());
  EXPECT_EQ(w->StatusBar1->panelText(0), work() + "/mail.arc");
}

TEST_F(DecodeOfferTest, YesDecodesIntoAPrivateFolderAndListsBelow) {
  if (test::runCommand("command -v uuencode").empty()) GTEST_SKIP();
  answer = true;
  const QString before = QDir::currentPath();
  w->OpenFile(work() + "/mail.arc");
  EXPECT_EQ(questions.size(), 1);
  EXPECT_EQ(names(), (QStringList{"inner.zip", "one.txt", "two.txt"}));
  const QString decoded = QString::fromStdString(w->archiveSlot->ArcReader1->ArchiveFile());
  EXPECT_EQ(QFileInfo(decoded).fileName(), "inner.zip");
  // A folder of its own inside the temporary folder, mode 0700; the decoded file is kept.
  const QString folder = QFileInfo(decoded).absolutePath();
  EXPECT_EQ(QFileInfo(folder).absolutePath(), QDir(work() + "/tmp").absolutePath());
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(test::readFile(decoded.toStdString()),
            test::readFile((work() + "/inner.zip").toStdString()));
  // Restored: the working folder, the cursor, the status bar.
  EXPECT_EQ(QDir::currentPath(), before);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(w->StatusBar1->panelText(0), work() + "/mail.arc");
  EXPECT_TRUE(w->bextract->isEnabled());

  // Extract now works on the decoded ZIP.
  const QString dest = work() + "/dest";
  QDir().mkpath(dest);
  TfrmExtract::ExecHook = [&](TfrmExtract& d) {
    d.Edit1->setText(dest);
    d.BitBtn1Click();
    return d.result();
  };
  w->findChild<QAction*>("Extract1")->trigger();
  TfrmExtract::ExecHook = nullptr;
  EXPECT_TRUE(QFileInfo(dest + "/sub/two.txt").isFile());
  EXPECT_TRUE(infos.isEmpty()) << infos.join('\n').toStdString();
}
