#pragma once
// The main window with a fake media player (and fake streaming audio and Flash players), and
// the message and input boxes answered by the test.
#include "app/status_panels.h"
#include "app/window_fixture.h"
#include "media/media_player.h"
#include "media/player_control.h"
#include "platform/dialogs.h"

#include <QStackedWidget>
#include <QStringList>

namespace quintex::test {

class FakeMediaPlayer final : public media::MediaPlayer {
public:
  QStringList opens;
  int plays = 0, stops = 0;
  bool playing = false;
  void open(const QString& path) override {
    opens << path;
    playing = false;
  }
  void play() override {
    ++plays;
    playing = true;
  }
  bool isPlaying() const override { return playing; }
  void stop() override {
    ++stops;
    playing = false;
  }
  bool hasVideo() const override { return false; }
  qint64 durationMs() const override { return -1; }
  void setVideoOutput(QVideoWidget*) override {}
  void setMuted(bool) override {}
  // The back end's answer to the last open.
  void answer(bool ok) { emit opened(ok); }
};

class FakeControl final : public media::PlayerControl {
public:
  bool playing = true;
  int stops = 0;
  bool isPlaying() const override { return playing; }
  void stop() override {
    ++stops;
    playing = false;
  }
};

class MediaWindowTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    media::setMediaPlayerFactory([this](QObject*) {
      auto p = std::make_unique<FakeMediaPlayer>();
      fake = p.get();
      return std::unique_ptr<media::MediaPlayer>(std::move(p));
    });
    dialogs::Overrides o;
    o.information = [this](const QString&, const QString& text) { messages << text; };
    o.askText = [this](QWidget*, const QString& caption, const QString& prompt,
                       const QString& text) -> std::optional<QString> {
      asked << caption + "|" + prompt + "|" + text;
      return answer;
    };
    dialogs::setOverrides(o);
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    media::setMediaPlayerFactory({});
    dialogs::setOverrides({});
  }
  // Selects `path` as the file list would.
  void select(const QString& path) {
    window->CurrentFile = path;
    window->ShowCurrentFile();
  }
  QString panel0() const { return window->StatusBar1->panelText(0); }
  // The objectName of the content pane's front widget.
  QString front() const { return window->pcontent->currentWidget()->objectName(); }

  FakeMediaPlayer* fake = nullptr;
  QStringList messages, asked;
  std::optional<QString> answer;
};

} // namespace quintex::test
