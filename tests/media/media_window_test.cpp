// PlayMedia, stopClick and the playlists in the main window, over a fake media player.
#include "media_fixture.h"

#include "media/playlist_manager.h"

#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

using namespace quintex;
using quintex::test::FakeControl;
using quintex::test::MediaWindowTest;

namespace {

// Stop is offered in two places, and they must change together: a true result means that both are
// enabled.
bool stopOffered(const TForm1& w) { return w.stop->isEnabled() && w.Menu.Stopplay1->isEnabled(); }

TEST_F(MediaWindowTest, AudioPlaysWhileThePaneKeepsTheFileShownBefore) {
  TForm1& w = start();
  const QString text = makeFile("notes.txt", "hello");
  // The content is a dummy, because the fake player records the path and never reads the file.
  const QString song = makeFile("song.mp3", "id3");
  select(text);
  ASSERT_EQ(front(), "richedit");
  EXPECT_FALSE(stopOffered(w));

  select(song);
  EXPECT_EQ(fake->opens, QStringList{song});
  EXPECT_NE(QApplication::overrideCursor(), nullptr) << "the wait cursor shows while it opens";
  EXPECT_EQ(fake->plays, 0) << "nothing plays before the player answers";
  // The fake emits `opened` only when the test calls answer(), so the time between open and answer
  // can be checked step by step.
  fake->answer(true);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(fake->plays, 1);
  EXPECT_EQ(w.PlayingKind, 3);
  EXPECT_TRUE(stopOffered(w));
  EXPECT_EQ(w.ViewerKind, ViewerKind::Media);
  EXPECT_EQ(panel0(), song);
  // Audio has nothing to show, so the text stays in front although ViewerKind has already changed
  // to Media.
  EXPECT_EQ(front(), "richedit");

  // Another file keeps the music going and leaves Stop alone.
  select(text);
  EXPECT_TRUE(fake->playing);
  EXPECT_TRUE(stopOffered(w));
}

TEST_F(MediaWindowTest, VideoExtensionsBringScrollAviToTheFront) {
  TForm1& w = start();
  // The fake's hasVideo() always returns false, so when ScrollAvi comes forward it is the
  // extension that decided. "a.DAT" shows that case does not matter, and "a.asf" that this
  // extension leaves the pane as it was.
  const std::pair<const char*, bool> cases[] = {{"a.avi", true},  {"a.wmv", true}, {"a.mpeg", true},
                                                {"a.mpg", true},  {"a.DAT", true}, {"a.asf", false},
                                                {"a.wma", false}, {"a.mid", false}};
  const QString text = makeFile("notes.txt", "hello");
  for (const auto& [name, video] : cases) {
    // Puts the text back in front before each case. Without it, ScrollAvi would still be there
    // from "a.DAT" when "a.asf" is tried.
    select(text);
    select(makeFile(name, "data"));
    fake->answer(true);
    EXPECT_EQ(front(), video ? "ScrollAvi" : "richedit") << name;
    EXPECT_EQ(w.ViewerKind, ViewerKind::Media) << name;
  }
}

TEST_F(MediaWindowTest, FailureReportsOnceAndChangesNothingElse) {
  TForm1& w = start();
  const QString text = makeFile("notes.txt", "hello");
  select(text);
  select(makeFile("junk.mp3", "junk"));
  fake->answer(false);
  EXPECT_EQ(panel0(), "Failed to play this file!");
  // The message goes to panel 0 alone; the other panels must be empty.
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(w.StatusBar1->panelText(i), "");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(stopOffered(w));
  EXPECT_EQ(w.PlayingKind, 0);
  EXPECT_EQ(w.ViewerKind, ViewerKind::Text);
  EXPECT_EQ(front(), "richedit");
  // A second error of the same source is not a second answer.
  w.SetStatusPanel(0, "later");
  // The first answer settled the open, so both a repeated failure and a late success must be
  // ignored. The text "later" would be overwritten if either still got through.
  fake->answer(false);
  fake->answer(true);
  EXPECT_EQ(panel0(), "later");
  EXPECT_EQ(fake->plays, 0);
}

TEST_F(MediaWindowTest, AnswerAfterMovingOnPlaysButLeavesTheScreenToTheNewFile) {
  TForm1& w = start();
  const QString video = makeFile("clip.avi", "riff");
  const QString text = makeFile("notes.txt", "hello");
  select(video);
  // The text is chosen while the video is still opening. The answer then starts the sound and
  // offers Stop, but must not touch the pane, the viewer kind or the status line, which now belong
  // to the text.
  select(text);
  fake->answer(true);
  EXPECT_EQ(fake->plays, 1);
  EXPECT_EQ(w.PlayingKind, 3);
  EXPECT_TRUE(stopOffered(w));
  EXPECT_EQ(panel0(), text);
  EXPECT_EQ(front(), "richedit");
  EXPECT_EQ(w.ViewerKind, ViewerKind::Text);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MediaWindowTest, StopOrANewerStartSupersedesAPendingOpen) {
  TForm1& w = start();
  select(makeFile("a.mp3", "a"));
  // Stopping takes back the wait cursor at once, without waiting for the player, and makes the
  // answer that follows count for nothing.
  w.stopClick();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  fake->answer(true);
  EXPECT_EQ(fake->plays, 0) << "the late answer is dropped";
  EXPECT_FALSE(stopOffered(w));

  const QString b = makeFile("b.mp3", "b");
  select(makeFile("c.mp3", "c"));
  // Opening b.mp3 while c.mp3 is still pending replaces it, so the one answer below belongs to
  // b.mp3. The play count reaches 1 and not 2, because the answer for a.mp3 was dropped.
  select(b);
  EXPECT_EQ(fake->opens.last(), b);
  fake->answer(true);
  EXPECT_EQ(panel0(), b);
  EXPECT_EQ(fake->plays, 1);
}

TEST_F(MediaWindowTest, StopActsOnThePlayerNamedByPlayingKind) {
  TForm1& w = start();
  // PlayingKind picks the player that Stop acts on: 1 is realPlayer, 2 is flashPlayer and 3 the
  // media player. The test sets it by hand to reach each case. A FakeControl counts as playing
  // from the start.
  FakeControl real, flash;
  w.realPlayer = &real;
  w.flashPlayer = &flash;

  // A video selected while Flash plays stops Flash first.
  w.PlayingKind = 2;
  select(makeFile("clip.avi", "riff"));
  EXPECT_EQ(flash.stops, 1);
  fake->answer(true);
  EXPECT_EQ(w.PlayingKind, 3);

  // Audio over audio: no separate stop, the new open replaces it.
  const int stopsBefore = fake->stops;
  select(makeFile("song.mp3", "id3"));
  EXPECT_EQ(fake->stops, stopsBefore);
  fake->answer(true);

  // Flash already ended: its stop is not called.
  w.PlayingKind = 2;
  flash.playing = false;
  w.stopClick();
  // Still the one stop from the start of the test, when the video was selected.
  EXPECT_EQ(flash.stops, 1);
  EXPECT_EQ(w.PlayingKind, 2) << "Stop keeps PlayingKind";

  w.PlayingKind = 1;
  w.stopClick();
  w.stopClick();
  // Unlike Flash, this player is stopped without asking whether it still plays: the first stop
  // sets `playing` to false, and the second call comes all the same.
  EXPECT_EQ(real.stops, 2) << "a second Stop stops the same player again";
  EXPECT_EQ(w.PlayingKind, 1);

  w.PlayingKind = 3;
  // The earlier stops may have disabled both controls and a disabled action does not fire when
  // triggered, so they are switched on by hand.
  w.stop->setEnabled(true);
  w.Menu.Stopplay1->setEnabled(true);
  w.Timer1->start();
  w.Menu.Stopplay1->trigger();
  EXPECT_FALSE(fake->playing);
  EXPECT_FALSE(w.Timer1->isActive());
  EXPECT_FALSE(stopOffered(w));
}

class PlaylistWindowTest : public MediaWindowTest {
protected:
  void SetUp() override {
    MediaWindowTest::SetUp();
    // The index holds pairs of lines, a name and then the number n of its file m<n>.txt. "Odd" is
    // third but uses m4.txt, which keeps position and number apart. "Stray" has no number line, so
    // the menus must show three lists and not four.
    writeDataFile("mlist/lindex.txt", "Rock & Roll\r\n1\r\nEmpty\r\n2\r\nOdd\r\n4\r\nStray\r\n");
    writeDataFile("mlist/m1.txt", "/m/one.mp3\r\n/m/two.MP3\r\n/m/three.wav\r\n");
    writeDataFile("mlist/m2.txt", "");
    writeDataFile("mlist/m4.txt", "/m/x.ogg\r\n/m/y.txt\r\n");
  }
  // `k` is the position in the menu, counted from 0, and not the file number: playList(2) plays
  // m4.txt.
  void playList(int k) { window->Menu.PlayPlayList1Menu->actions().at(k)->trigger(); }
};

TEST_F(PlaylistWindowTest, MenusListTheIndexAndShowAmpersands) {
  TForm1& w = start();
  EXPECT_TRUE(w.Menu.ModifyPlayList1->isEnabled());
  EXPECT_TRUE(w.Menu.PlayPlayList1->isEnabled());
  EXPECT_TRUE(w.playlist->isEnabled());
  for (QMenu* menu : {w.Menu.PlayPlayList1Menu, w.PopupPlaylist}) {
    ASSERT_EQ(menu->actions().size(), 3);
    // A single ampersand in a Qt menu text marks the shortcut letter, so it has to be doubled to
    // be seen.
    EXPECT_EQ(menu->actions()[0]->text(), "Rock && Roll");
    EXPECT_EQ(menu->actions()[2]->text(), "Odd");
  }
}

TEST_F(PlaylistWindowTest, ListPlaysOnAndWrapsToItsFirstEntry) {
  TForm1& w = start();
  const QString shown = makeFile("notes.txt", "hello");
  select(shown);
  w.PopupPlaylist->actions().at(0)->trigger();
  EXPECT_TRUE(w.Timer1->isActive());
  EXPECT_EQ(fake->opens, QStringList{"/m/one.mp3"});
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "a list entry shows no wait cursor";

  // The ticks are called by hand, so each step is checked without waiting for the real timer.
  w.Timer1Timer(); // still loading: counts as playing
  EXPECT_EQ(fake->opens.size(), 1);
  fake->answer(true);
  EXPECT_EQ(w.PlayingKind, 3);
  EXPECT_TRUE(stopOffered(w));
  w.Timer1Timer();
  EXPECT_EQ(fake->opens.size(), 1) << "the entry still plays";

  fake->playing = false; // the entry ended
  w.Timer1Timer();       // "two.MP3" is skipped: its extension is not written in lower case
  EXPECT_EQ(fake->opens.size(), 1);
  // The skipped entry sets this flag so that the next tick moves on although nothing was played.
  // The index thus goes from 0 to 1 with no open, then to 2, and then back to 0.
  EXPECT_TRUE(w.PlaylistAdvance);
  w.Timer1Timer();
  EXPECT_EQ(fake->opens.last(), "/m/three.wav");
  fake->answer(true);
  fake->playing = false;
  w.Timer1Timer();
  EXPECT_EQ(fake->opens.last(), "/m/one.mp3") << "after the last entry the first plays again";
  EXPECT_EQ(w.PlaylistIndex, 0);

  // Entries do not touch what the window shows.
  EXPECT_EQ(w.CurrentFile, shown);
  EXPECT_EQ(panel0(), shown);
  EXPECT_EQ(w.ViewerKind, ViewerKind::Text);
}

TEST_F(PlaylistWindowTest, UnplayableListCyclesWithStopOfferedUntilStop) {
  TForm1& w = start();
  // Neither /m/x.ogg nor /m/y.txt is opened, yet the list counts as running.
  playList(2);
  EXPECT_TRUE(fake->opens.isEmpty());
  EXPECT_TRUE(stopOffered(w));
  // A failed entry keeps Stop: the list goes on until it is pressed.
  for (int i = 0; i < 5; ++i) w.Timer1Timer();
  EXPECT_TRUE(fake->opens.isEmpty());
  EXPECT_TRUE(w.Timer1->isActive());
  // The menus are not rebuilt here: the entries are read from the file when the list is started,
  // so the new content counts at once.
  writeDataFile("mlist/m4.txt", "/m/gone.mp3\r\n");
  playList(2);
  fake->answer(false);
  EXPECT_TRUE(w.PlaylistAdvance);
  EXPECT_TRUE(stopOffered(w));
  // A disabled button ignores click(), so this also proves that the button can be used.
  w.stop->click();
  EXPECT_FALSE(w.Timer1->isActive());
  EXPECT_FALSE(stopOffered(w));
}

TEST_F(PlaylistWindowTest, EmptyListLeavesTheRunningListAlone) {
  TForm1& w = start();
  playList(0);
  fake->answer(true);
  playList(1);
  EXPECT_EQ(messages, QStringList{"No files in this playlist."});
  EXPECT_TRUE(w.Timer1->isActive());
  // These are the three entries of m1.txt: the empty list was turned down before it replaced
  // anything.
  EXPECT_EQ(w.PlaylistFiles.size(), 3);
  EXPECT_TRUE(fake->playing);
  // With no list running, the empty one starts nothing.
  w.stopClick();
  playList(1);
  EXPECT_FALSE(w.Timer1->isActive());
  // Even a tick called by hand must open nothing after Stop. The one open is that of the first
  // list.
  w.Timer1Timer();
  EXPECT_EQ(fake->opens.size(), 1);
}

TEST_F(PlaylistWindowTest, ListGoesOnWhileTheManagerIsOpen) {
  TForm1& w = start();
  w.Timer1->setInterval(50); // the ticks themselves are what is tested here
  playList(0);
  fake->answer(true);
  fake->playing = false;
  // Stays below the expected count if the code in the timer call never runs.
  int opensSeen = -1;
  // Has to be queued before the menu command, because it runs in the event loop of the open
  // manager. It also closes the manager, which lets trigger() return.
  QTimer::singleShot(0, &w, [&] {
    QSignalSpy ticks(w.Timer1, &QTimer::timeout);
    // Two ticks are needed: the first reaches "two.MP3", which is skipped, and the second opens
    // /m/three.wav. With /m/one.mp3 that makes the 2 opens expected below.
    ticks.wait(3000);
    ticks.wait(3000);
    opensSeen = static_cast<int>(fake->opens.size());
    w.Form4->Button6->click();
  });
  w.Menu.ModifyPlayList1->trigger();
  EXPECT_GE(opensSeen, 2) << "an entry after the first started while the manager was shown";
}

TEST_F(MediaWindowTest, MissingIndexMeansNoListsAndBadNumbersAreNamed) {
  // The index is deleted before start(), so the window comes up without one; that must count as no
  // lists and not as an error.
  QFile::remove(dataFile("mlist/lindex.txt"));
  TForm1& w = start();
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_TRUE(w.Menu.PlayPlayList1Menu->actions().isEmpty());
  writeDataFile("mlist/lindex.txt", "A\r\n1\r\nB\r\n2x\r\n");
  w.RebuildPlaylistMenus();
  w.PopupPlaylist->actions().at(1)->trigger();
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains("line 4")) << errors[0].toStdString();
  EXPECT_TRUE(errors[0].contains("lindex.txt"));
  EXPECT_FALSE(w.Timer1->isActive());
}

} // namespace
