// The sound menu's service, driven by playerctl on a private session bus.
#include "media_fixture.h"

#include "media/mpris.h"

#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

using namespace quintex;
using quintex::test::MediaWindowTest;

namespace {

// Gives each test its own bus daemon, so the service never meets the user's real session bus or
// another running player.
class MprisTest : public MediaWindowTest {
protected:
  void SetUp() override {
    MediaWindowTest::SetUp();
    // With --nofork the daemon stays a child of this process, so that TearDown can kill it.
    // --print-address=1 makes it write its address to standard output, where it is read below.
    bus.start(QStringLiteral("dbus-daemon"),
              {"--session", "--nofork", "--nopidfile", "--print-address=1"});
    ASSERT_TRUE(bus.waitForStarted(10000));
    ASSERT_TRUE(bus.waitForReadyRead(10000));
    const QByteArray address = bus.readLine().trimmed();
    ASSERT_FALSE(address.isEmpty());
    // Before the program's first use of the session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    writeDataFile("mlist/lindex.txt", "Three\r\n1\r\n");
    writeDataFile("mlist/m1.txt", "/m/one.mp3\r\n/m/two.mp3\r\n/m/three.mp3\r\n");
  }
  void TearDown() override {
    // The window goes first, so its service does not lose the bus while it is still in use.
    MediaWindowTest::TearDown();
    bus.kill();
    bus.waitForFinished(5000);
  }
  // playerctl's output; the window answers its calls while this waits.
  QString playerctl(const QStringList& args) {
    QProcess p;
    // The spy's wait runs the event loop. Blocking in waitForFinished() would keep the window from
    // answering, and playerctl would wait for a reply that cannot come.
    QSignalSpy done(&p, &QProcess::finished);
    p.start(QStringLiteral("playerctl"), QStringList{"-p", "quintex"} + args);
    EXPECT_TRUE(done.wait(15000)) << args.join(' ').toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }
  QProcess bus;
};

TEST_F(MprisTest, StopNextAndMetadataReachTheWindow) {
  TForm1& w = start();
  auto* service = w.findChild<media::MprisService*>();
  ASSERT_NE(service, nullptr);
  ASSERT_TRUE(service->registered());
  w.PopupPlaylist->actions().at(0)->trigger();
  fake->answer(true);
  EXPECT_EQ(playerctl({"metadata", "xesam:url"}), "file:///m/one.mp3");
  EXPECT_EQ(playerctl({"status"}), "Playing");

  // Moves on at once, without a timer tick. The new entry still needs its own answer before it
  // plays.
  playerctl({"next"});
  EXPECT_EQ(fake->opens.last(), "/m/two.mp3");
  fake->answer(true);
  EXPECT_EQ(playerctl({"metadata", "xesam:url"}), "file:///m/two.mp3");

  playerctl({"stop"});
  EXPECT_FALSE(w.Timer1->isActive());
  EXPECT_FALSE(w.stop->isEnabled());
  EXPECT_FALSE(fake->playing);
  // No answer() follows, so the fake can be playing again only because play() was called on it.
  playerctl({"play"});
  EXPECT_TRUE(fake->playing) << "Play starts the file opened last again";
  EXPECT_TRUE(w.stop->isEnabled());
}

} // namespace
