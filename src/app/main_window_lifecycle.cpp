// Start-up (the first show event) and shutdown (the close event) of the main window.
#include "main_window.h"

#include "app/filter_list.h"
#include "app/history_store.h"
#include "app/splash.h"
#include "app/window_animation.h"
#include "picture/picture_slot.h"
#include "platform/data_dir.h"
#include "platform/error_guard.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QShowEvent>
#include <QTimer>

namespace quintex {

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (startupDone_ || event->spontaneous()) return;
  // Every step runs even when one before it failed: start-up never stops half-way.
  FormShow();
}

void TForm1::FormShow() {
  startupDone_ = true;
  auto step = [this](const std::function<void()>& f) { guard(f); };

  BaseCaption = windowTitle();
  step([this] { LoadHistory(); });
  step([this] {
    Settings =
        loadSettings(QFile::encodeName(dataPath(QStringLiteral("ini/config.ini"))).toStdString());
    StartAnimation = Settings.inMode;
    CloseAnimation = Settings.outMode;
  });
  // Double buffering is what every Qt widget does already (PanelRight included).
  step([this] {
    // A start folder that is gone is reported in the status bar, not in a box at every start.
    const QString start =
        Settings.iniDir.empty() ? QDir::homePath() : QString::fromStdString(Settings.iniDir);
    try {
      SetTreePath(start);
    } catch (const std::exception& e) {
      ShowStatusMessage(QString::fromUtf8(e.what()));
      SetTreePath(QDir::homePath());
    }
  });
  step([this] {
    if (const auto value = windowLayoutOf(Settings.layout + 1)) SetLayout(*value);
  });
  step([this] { SetDisplayMode(0); });
  step([this] { SortFileList(Settings.sortBy); });
  step([this] {
    if (const auto mode = listViewStyleOf(Settings.viewMode + 1)) SetListViewMode(*mode);
  });
  step([this] {
    const auto lines = loadFilterList(
        QFile::encodeName(dataPath(QStringLiteral("ini/filefilter.txt"))).toStdString());
    FilterList = lines.value_or(std::vector<std::string>{});
    filter->clear();
    for (const auto& text : filterComboTexts(FilterList))
      filter->addItem(QString::fromStdString(text));
    SelectFilter(Settings.filter);
  });
  // The playlist menu is built by its own subsystem when present.
  step([this] { RebuildPlaylistMenus(); });
  step([this] { RebuildFolderMenu(); });
  if (!commandLineFile_.isEmpty()) {
    step([this] { OpenFile(commandLineFile_); });
    step([this] { SelectFilter(0); });
  }
  if (splash_) {
    splash_->hide();
    splash_->close();
    splash_->deleteLater();
  }
  if (commandLineFile_.isEmpty()) {
    playOpeningAnimation();
    update();
    activateWindow();
  }
}

void TForm1::playOpeningAnimation() {
  if (!quintex::isAnimated(StartAnimation)) return;
  new WindowAnimation(this, AnimationKind::Opening, StartAnimation);
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A slot running in the message pump below us ends its work first and closes when it returns.
  for (ContentSlot* slot : slots_) {
    if (slot->holdClose()) {
      event->ignore();
      return;
    }
  }
  if (!shutdownDone_ && !confirmLeave()) {
    event->ignore();
    return;
  }
  if (holdCloseForTools()) {
    event->ignore();
    return;
  }
  if (!shutdownDone_) {
    shutdownDone_ = true;
    SaveHistory();
    History.clear();
    FilterList.clear();
    // There is no external PDF reader window to close: PDF files are shown inside the window.
    if (quintex::isAnimated(CloseAnimation) && isVisible()) {
      event->ignore();
      auto* a = new WindowAnimation(this, AnimationKind::Closing, CloseAnimation);
      connect(a, &WindowAnimation::finished, this, [this] {
        closingAnimationDone_ = true;
        close();
      });
      return;
    }
  } else if (!closingAnimationDone_ && quintex::isAnimated(CloseAnimation) && isVisible()) {
    event->ignore(); // a second close request while the animation plays
    return;
  }
  // A GIF's painter thread ends with the window, before its graphic goes.
  pictureSlot->closeDown();
  QMainWindow::closeEvent(event);
}

} // namespace quintex
