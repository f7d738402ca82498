// The real player (Qt Multimedia over GStreamer) on clips made at test time: quintex-tool probe
// and a few runs through the window. Without an audio device the clips play silently, in real
// time; the tests wait on the player's signals.
#include "app/status_panels.h"
#include "app/window_fixture.h"
#include "media/gst_check.h"
#include "media/media_player.h"

#include <QSignalSpy>
#include <QTest>
#include <QStackedWidget>
#include <QToolButton>
#include <QVideoSink>
#include <QVideoWidget>
#include <gtest/gtest.h>

using namespace quintex;

namespace {

// Each clip lasts half a second.
struct Clip {
  const char* name;
  const char* command; // run in the clip folder; "%s" is the clip's name
};
// Each command goes through a shell in the clip folder, so the chained ones first leave a t.wav or
// t.csv there. The MIDI note lasts 96 ticks; at 96 ticks to the quarter note and 500000
// microseconds to the quarter that is the same half second. The last two entries hold no media at
// all, only random bytes and a line of text under an mp3 name, for the failure tests.
const Clip kClips[] = {
    {"tone.wav", "sox -n -r 22050 -c 1 %s synth 0.5 sine 440"},
    {"cbr.mp3", "sox -n -r 22050 -c 1 t.wav synth 0.5 sine 440 && lame --quiet -b 64 t.wav %s"},
    {"vbr.mp3", "sox -n -r 22050 -c 1 t.wav synth 0.5 sine 440 && lame --quiet -V 4 t.wav %s"},
    {"tune.mid",
     "printf '0, 0, Header, 1, 1, 96\\n1, 0, Start_track\\n1, 0, Tempo, 500000\\n1, 0, Note_on_c, "
     "0, 60, 100\\n1, 96, Note_off_c, 0, 60, 0\\n1, 96, End_track\\n0, 0, End_of_file\\n' > t.csv "
     "&& csvmidi t.csv %s"},
    {"clip.avi",
     "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i "
     "sine=sample_rate=22050 -t 0.5 -c:v mpeg4 -c:a pcm_s16le %s"},
    {"clip.mpg",
     "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i "
     "sine=sample_rate=44100 -t 0.5 -c:v mpeg1video -c:a mp2 -f mpeg %s"},
    {"clip.mpeg",
     "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=25 -t 0.5 -c:v "
     "mpeg1video -f mpeg %s"},
    {"vcd.dat",
     "ffmpeg -loglevel error -y -f lavfi -i testsrc=rate=25 -f lavfi -i "
     "sine=sample_rate=44100 -t 0.5 -target pal-vcd -f vcd %s"},
    {"clip.wmv",
     "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i "
     "sine=sample_rate=22050 -t 0.5 -c:v wmv2 -c:a wmav2 -f asf %s"},
    {"clip.asf",
     "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10 -t 0.5 -c:v "
     "wmv2 -f asf %s"},
    {"song.wma",
     "ffmpeg -loglevel error -y -f lavfi -i sine=sample_rate=22050 -t 0.5 -c:a wmav2 "
     "-f asf %s"},
    {"junk.mp3", "head -c 4096 /dev/urandom > %s"},
    {"text.mp3", "printf 'just some text\\n' > %s"},
};

// Clips are made on demand by looking up the name in kClips. A failing command is only a non-fatal
// failure, so the caller still gets the path of a file that may not exist. A name outside the
// table fails the test and gives an empty path.
std::string makeClip(const test::TempDir& dir, const std::string& name) {
  for (const Clip& c : kClips) {
    if (name != c.name) continue;
    std::string command = c.command;
    // Only the first "%s" is replaced, so a command must hold exactly one. For junk.mp3 the end of
    // the command becomes > 'junk.mp3'. A command with no "%s" would make replace() throw.
    command.replace(command.find("%s"), 2, "'" + name + "'");
    // Starting at -1 keeps a run that never sets the status from passing as success.
    int rc = -1;
    test::runCommand("cd '" + dir.path().string() + "' && " + command, &rc);
    EXPECT_EQ(rc, 0) << command;
    return dir.file(name);
  }
  ADD_FAILURE() << "no clip " << name;
  return {};
}

// Runs the tool's probe command and keeps its two output streams apart: the result is returned,
// and stderr goes through a file into `err`. The path is put in single quotes, so it must not
// contain one itself.
std::string probe(const std::string& file, int* rc, std::string* err) {
  test::TempDir out;
  const std::string errFile = out.file("err");
  std::string text =
      test::runCommand("'" + test::toolPath() + "' probe '" + file + "' 2>'" + errFile + "'", rc);
  *err = test::readFile(errFile);
  return text;
}

TEST(Probe, KindAndLengthOfEachFormat) {
  test::TempDir dir;
  struct Case {
    const char* name;
    const char* kind;
  };
  const Case cases[] = {{"tone.wav", "audio"},  {"cbr.mp3", "audio"},  {"vbr.mp3", "audio"},
                        {"tune.mid", "audio"},  {"clip.avi", "video"}, {"clip.mpg", "video"},
                        {"clip.mpeg", "video"}, {"vcd.dat", "video"},  {"clip.wmv", "video"},
                        {"clip.asf", "video"},  {"song.wma", "audio"}};
  for (const Case& c : cases) {
    int rc = -1;
    std::string err;
    const std::string out = probe(makeClip(dir, c.name), &rc, &err);
    EXPECT_EQ(rc, 0) << c.name << ": " << err;
    const auto tab = out.find('\t');
    // Fatal, since the substr calls below count from the tab.
    ASSERT_NE(tab, std::string::npos) << c.name << ": " << out;
    EXPECT_EQ(out.substr(0, tab), c.kind) << c.name;
    // Cuts out what lies between the tab and the final newline. For "audio\t500\n" the size is 10
    // and the tab is at 5, so 10 - 5 - 2 = 3 characters are taken from position 6, giving "500".
    const std::string ms = out.substr(tab + 1, out.size() - tab - 2);
    EXPECT_EQ(out.back(), '\n');
    // The length where the container gives it; "-" where it does not.
    if (ms != "-") {
      // The limits lie well away from the 500 ms of the clip, so padding added by an encoder does
      // not fail the test.
      EXPECT_GT(std::stol(ms), 300) << c.name;
      EXPECT_LT(std::stol(ms), 1500) << c.name;
    }
  }
}

TEST(Probe, FailuresAndOtherExtensions) {
  test::TempDir dir;
  // Random bytes, plain text and a path that was never created must all end the same way: nothing
  // on stdout, status 1 and one tab-separated error naming the file.
  for (const std::string& file :
       {makeClip(dir, "junk.mp3"), makeClip(dir, "text.mp3"), dir.file("missing.wav")}) {
    int rc = -1;
    std::string err;
    EXPECT_EQ(probe(file, &rc, &err), "");
    EXPECT_EQ(rc, 1) << file;
    // Looks for the text anywhere in stderr, so other lines written there do not matter.
    EXPECT_NE(err.find("error\t1\tFailed to play this file!\t" + file), std::string::npos) << err;
  }
  int rc = -1;
  std::string err;
  // The file exists but has no media extension, which gives status 3 and not the 1 of a media file
  // that fails. Leaving out the file altogether gives 2.
  probe(dir.write("notes.txt", "text"), &rc, &err);
  EXPECT_EQ(rc, 3);
  test::runCommand("'" + test::toolPath() + "' probe 2>/dev/null", &rc);
  EXPECT_EQ(rc, 2);
}

TEST(GstCheck, ElementsPresentHereAndMessageNamesThePackages) {
  // This depends on the machine: it fails wherever one of the GStreamer elements is not installed.
  EXPECT_TRUE(media::missingGstElements().empty()) << "scripts/setup installs them";
  // The missing elements are passed in by hand, so the message can be tested even where nothing is
  // missing.
  const std::string m = media::gstMissingMessage({"uridecodebin", "volume", "autoaudiosink"});
  EXPECT_NE(m.find("uridecodebin, volume, autoaudiosink"), std::string::npos) << m;
  EXPECT_NE(m.find("gstreamer1.0-plugins-base gstreamer1.0-plugins-good"), std::string::npos) << m;
}

class RealPlayerTest : public test::MainWindowTest {
protected:
  // Used in place of start() by the tests below. The player belongs to the window, so it can be
  // muted only after start(), and this does it before a file is opened.
  TForm1& startMuted() {
    TForm1& w = start();
    w.mediaPlayer->setMuted(true);
    return w;
  }
  test::TempDir clips;
};

TEST_F(RealPlayerTest, WavPlaysToItsEndAndTheListTickMovesOn) {
  TForm1& w = startMuted();
  // Both spies are attached before the file is chosen, so they record every signal it causes.
  QSignalSpy opened(w.mediaPlayer, &media::MediaPlayer::opened);
  QSignalSpy ended(w.mediaPlayer, &media::MediaPlayer::ended);
  w.CurrentFile = QString::fromStdString(makeClip(clips, "tone.wav"));
  w.ShowCurrentFile();
  // wait() counts only signals emitted while it runs, so the test relies on the answer coming
  // later through the event loop, not from inside ShowCurrentFile. The 15 seconds are an upper
  // limit; it returns as soon as the signal arrives.
  ASSERT_TRUE(opened.wait(15000));
  EXPECT_TRUE(opened.at(0).at(0).toBool());
  EXPECT_EQ(w.PlayingKind, 3);
  EXPECT_TRUE(w.mediaPlayer->isPlaying());
  // The end must still lie ahead when this wait starts, so nothing that runs the event loop may be
  // put between the two waits.
  ASSERT_TRUE(ended.wait(15000));
  EXPECT_FALSE(w.mediaPlayer->isPlaying()) << "at its end it no longer counts as playing";
  EXPECT_TRUE(w.stop->isEnabled()) << "a file that ends by itself leaves Stop alone";
}

TEST_F(RealPlayerTest, BadFileAnswersOnceThenTheNextFilePlays) {
  TForm1& w = startMuted();
  QSignalSpy opened(w.mediaPlayer, &media::MediaPlayer::opened);
  w.CurrentFile = QString::fromStdString(makeClip(clips, "junk.mp3"));
  w.ShowCurrentFile();
  ASSERT_TRUE(opened.wait(15000));
  EXPECT_FALSE(opened.at(0).at(0).toBool());
  EXPECT_EQ(w.StatusBar1->panelText(0), "Failed to play this file!");
  // The wait cursor has to be taken back on failure too, or it would stay over the whole program.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  w.CurrentFile = QString::fromStdString(makeClip(clips, "cbr.mp3"));
  w.ShowCurrentFile();
  ASSERT_TRUE(opened.wait(15000));
  // The spy covers both files, so one answer each makes 2. A late second error from junk.mp3 would
  // show up here as an extra entry, or as a false answer at position 1.
  ASSERT_EQ(opened.size(), 2) << "one answer per open, however many errors a source reports";
  EXPECT_TRUE(opened.at(1).at(0).toBool());
  EXPECT_EQ(w.StatusBar1->panelText(0), w.CurrentFile);
}

TEST_F(RealPlayerTest, VideoShowsAtItsNaturalSizeFromTheTopLeft) {
  TForm1& w = startMuted();
  auto* video = w.findChild<QVideoWidget*>("mpVideo");
  ASSERT_NE(video, nullptr);
  QSignalSpy opened(w.mediaPlayer, &media::MediaPlayer::opened);
  w.CurrentFile = QString::fromStdString(makeClip(clips, "clip.avi"));
  w.ShowCurrentFile();
  ASSERT_TRUE(opened.wait(15000));
  EXPECT_EQ(w.pcontent->currentWidget()->objectName(), "ScrollAvi");
  EXPECT_EQ(w.ViewerKind, ViewerKind::Media);
  // The size may become known only after the open is answered, so the geometry is polled and not
  // checked once. 64x48 is the frame size given in the ffmpeg command for clip.avi.
  ASSERT_TRUE(QTest::qWaitFor([&] { return video->geometry() == QRect(0, 0, 64, 48); }, 15000))
      << "video at " << video->geometry().width() << "x" << video->geometry().height();
}

} // namespace
