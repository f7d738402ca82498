// Media playback and playlists of the main window: PlayMedia, stopClick, the Music menu, the
// playlist drop-down and Timer1's sequencing. The player answers an open asynchronously, so
// PlayMedia and PlayPlaylistEntry finish in mediaOpened.
#include "app/main_window.h"

#include "app/content_host.h"
#include "media/media_player.h"
#include "media/mpris.h"
#include "media/playlist_manager.h"
#include "media/playlist_store.h"
#include "media/video_slot.h"
#include "platform/data_dir.h"
#include "platform/dialogs.h"
#include "platform/line_file.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace quintex {
namespace {

// How long the wait cursor shows for an open that does not answer.
constexpr int kOpenCursorLimitMs = 10000;

bool isVideoExtension(const QString& ext) {
  return ext == QLatin1String(".avi") || ext == QLatin1String(".wmv") ||
         ext == QLatin1String(".mpeg") || ext == QLatin1String(".mpg") ||
         ext == QLatin1String(".dat");
}

std::string local(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString mlistIndexFile() {
  return QFile::decodeName(
      media::playlistIndexPath(local(dataPath(QStringLiteral("mlist")))).c_str());
}

} // namespace

void TForm1::buildMedia() {
  videoSlot = new media::VideoSlot(*contentHost_, pcontent);
  mediaPlayer_ = media::makeMediaPlayer();
  mediaPlayer = mediaPlayer_.get();
  mediaPlayer->setVideoOutput(videoSlot->videoWidget());
}

void TForm1::connectMedia() {
  connect(mediaPlayer, &media::MediaPlayer::opened, this,
          [this](bool ok) { guard([this, ok] { mediaOpened(ok); }); });
  connect(mediaPlayer, &media::MediaPlayer::backendMissing, this,
          [this](const QString& message) { dialogs::showMessage(this, message); });
  connect(Timer1, &QTimer::timeout, this, [this] { guard([this] { Timer1Timer(); }); });
  connect(stop, &QToolButton::clicked, this, [this] { guard([this] { stopClick(); }); });
  connect(Menu.Stopplay1, &QAction::triggered, this, [this] { guard([this] { stopClick(); }); });
  connect(Menu.ModifyPlayList1, &QAction::triggered, this,
          [this] { guard([this] { ModifyPlayList1Click(); }); });
  connect(playlist, &QToolButton::clicked, playlist, &QToolButton::showMenu);
  for (QMenu* menu : {Menu.PlayPlayList1Menu, PopupPlaylist})
    connect(menu, &QMenu::triggered, this,
            [this](QAction* item) { guard([this, item] { PlayPlaylist(item); }); });
  media::MprisHooks hooks;
  hooks.stop = [this] { guard([this] { stopClick(); }); };
  hooks.next = [this] { guard([this] { PlayNextPlaylistEntry(); }); };
  hooks.play = [this] {
    guard([this] {
      if (playingFile_.isEmpty() || pendingMedia_.active) return;
      mediaPlayer->play();
      PlayingKind = playing_kind::kMedia;
      stop->setEnabled(true);
      Menu.Stopplay1->setEnabled(true);
      mpris_->changed();
    });
  };
  hooks.canGoNext = [this] { return Timer1->isActive() && !PlaylistFiles.isEmpty(); };
  hooks.playingFile = [this] { return playingFile_; };
  hooks.playing = [this] { return mediaPlayer && mediaPlayer->isPlaying(); };
  hooks.raise = [this] {
    showNormal();
    raise();
    activateWindow();
  };
  mpris_ = new media::MprisService(std::move(hooks), this);
  connect(mediaPlayer, &media::MediaPlayer::ended, mpris_, &media::MprisService::changed);
  Menu.ModifyPlayList1->setEnabled(true);
  Menu.PlayPlayList1->setEnabled(true);
  playlist->setEnabled(true);
}

void TForm1::shutdownMedia() {
  if (!mediaPlayer_) return;
  disconnect(mediaPlayer_.get(), nullptr, this, nullptr);
  delete mpris_;
  mpris_ = nullptr;
  Timer1->stop();
  mediaPlayer_->stop();
  mediaPlayer_.reset();
  mediaPlayer = nullptr;
  releaseMediaCursor();
}

void TForm1::releaseMediaCursor() {
  if (!mediaCursorHeld_) return;
  mediaCursorHeld_ = false;
  QApplication::restoreOverrideCursor();
}

void TForm1::supersedeMediaOpen() {
  pendingMedia_.active = false;
  releaseMediaCursor();
}

void TForm1::startMediaOpen(const QString& file, const QString& extension, bool playlistEntry) {
  // A newer start replaces an open still under way: its answer is dropped.
  const quint64 token = pendingMedia_.token + 1;
  pendingMedia_ = {true, playlistEntry, file, extension, token};
  if (!playlistEntry && !mediaCursorHeld_) {
    mediaCursorHeld_ = true;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QTimer::singleShot(kOpenCursorLimitMs, this, [this, token] {
      if (pendingMedia_.token == token) releaseMediaCursor();
    });
  }
  mediaPlayer->open(file);
}

void TForm1::PlayMedia(const QString& extension) {
  if (PlayingKind != playing_kind::kMedia) stopClick();
  startMediaOpen(CurrentFile, extension, false);
}

void TForm1::mediaOpened(bool ok) {
  if (!pendingMedia_.active) return; // superseded by Stop or a newer start
  const PendingMedia p = pendingMedia_;
  pendingMedia_.active = false;
  if (p.playlistEntry) {
    if (!ok) {
      PlaylistAdvance = true;
      // Stop stays offered while the list runs: its next entries still play.
      if (!Timer1->isActive()) {
        stop->setEnabled(false);
        Menu.Stopplay1->setEnabled(false);
      }
      return;
    }
    mediaPlayer->play();
    playingFile_ = p.file;
    mpris_->changed();
    PlaylistAdvance = false;
    stop->setEnabled(true);
    Menu.Stopplay1->setEnabled(true);
    PlayingKind = playing_kind::kMedia;
    return;
  }
  // The user may have moved on to another file meanwhile: the screen then belongs to it.
  const bool stillShown = CurrentFile == p.file;
  if (!ok) {
    if (stillShown) ShowStatusMessage(QStringLiteral("Failed to play this file!"));
    if (!Timer1->isActive()) {
      stop->setEnabled(false);
      Menu.Stopplay1->setEnabled(false);
    }
    releaseMediaCursor();
    return;
  }
  PlayingKind = playing_kind::kMedia;
  if (stillShown) {
    ShowFileStatus(p.file);
    if (isVideoExtension(p.extension)) videoSlot->bringToFront();
  }
  releaseMediaCursor();
  mediaPlayer->play();
  playingFile_ = p.file;
  mpris_->changed();
  stop->setEnabled(true);
  Menu.Stopplay1->setEnabled(true);
  if (stillShown) {
    ViewerKind = quintex::ViewerKind::Media;
    updateEditActions();
  }
}

void TForm1::stopClick() {
  switch (PlayingKind) {
  case playing_kind::kStreamingAudio:
    if (realPlayer) realPlayer->stop();
    break;
  case playing_kind::kFlash:
    if (flashPlayer && flashPlayer->isPlaying()) flashPlayer->stop();
    break;
  case playing_kind::kMedia:
    mediaPlayer->stop();
    break;
  default:
    break;
  }
  // An open still under way is given up too, whichever player Stop acted on.
  if (pendingMedia_.active && PlayingKind != playing_kind::kMedia) mediaPlayer->stop();
  supersedeMediaOpen();
  stop->setEnabled(false);
  Menu.Stopplay1->setEnabled(false);
  Timer1->stop();
  if (mpris_) mpris_->changed();
}

void TForm1::PlayNextPlaylistEntry() {
  if (!Timer1->isActive() || PlaylistFiles.isEmpty()) return;
  PlaylistAdvance = true;
  Timer1Timer();
}

void TForm1::RebuildPlaylistMenus() {
  const auto lines = media::readPlaylistLines(local(mlistIndexFile()));
  for (QMenu* menu : {Menu.PlayPlayList1Menu, PopupPlaylist}) {
    menu->clear();
    for (std::size_t k = 0; k < linePairCount(lines); ++k) {
      QString caption = QString::fromStdString(lines[2 * k]);
      // A "&" in a name is shown, not taken as a shortcut mark.
      caption.replace('&', QStringLiteral("&&"));
      QAction* item = menu->addAction(caption);
      item->setObjectName(QStringLiteral("PlaylistItem%1").arg(k));
    }
  }
}

void TForm1::PlayPlaylist(QAction* item) {
  const auto* menu = qobject_cast<const QWidget*>(item->parent());
  const int i = menu ? static_cast<int>(menu->actions().indexOf(item)) : -1;
  if (i < 0) return;
  const std::string index = local(mlistIndexFile());
  const auto number =
      media::playlistNumberAt(media::readPlaylistLines(index), static_cast<std::size_t>(i), index);
  const auto entries = media::readPlaylistLines(
      media::playlistFilePath(local(dataPath(QStringLiteral("mlist"))), number));
  if (entries.empty()) {
    // The list that plays, if any, goes on as it was.
    dialogs::showMessage(this, QStringLiteral("No files in this playlist."));
    return;
  }
  QStringList files;
  files.reserve(static_cast<qsizetype>(entries.size()));
  for (const auto& e : entries) files << QString::fromStdString(e);
  PlaylistFiles = std::move(files);
  PlaylistAdvance = false;
  stopClick();
  PlaylistIndex = 0;
  PlayPlaylistEntry(PlaylistFiles.first());
  Timer1->start();
  // Stop is offered while the list runs, even when its first entry does not play.
  stop->setEnabled(true);
  Menu.Stopplay1->setEnabled(true);
}

void TForm1::PlayPlaylistEntry(const QString& path) {
  if (!media::playlistEntryPlayable(path.toStdString())) {
    PlaylistAdvance = true;
    return;
  }
  // Loading counts as playing: the next tick waits for the answer.
  PlaylistAdvance = false;
  supersedeMediaOpen();
  startMediaOpen(path, {}, true);
}

void TForm1::Timer1Timer() {
  if (PlaylistFiles.isEmpty()) return;
  if (!PlaylistAdvance && (pendingMedia_.active || mediaPlayer->isPlaying())) return;
  ++PlaylistIndex;
  if (PlaylistIndex >= PlaylistFiles.size() || PlaylistIndex < 0) PlaylistIndex = 0;
  PlayPlaylistEntry(PlaylistFiles[PlaylistIndex]);
}

void TForm1::ModifyPlayList1Click() { Form4->exec(); }

} // namespace quintex
