// The extraction flow of the main window: the extract dialog's choices handed to the extractor
// of the archive's type, the progress panel, and the answers to the extractor's questions.
#include "app/main_window.h"

#include "app/status_panels.h"
#include "archive/archive_list_model.h"
#include "archive/engine/extract/extractor.h"
#include "archive/engine/formats/format.h"
#include "archive/engine/listing.h"
#include "archive/engine/reader.h"
#include "archive/extract_dialog.h"
#include "archive/overwrite_dialog.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace quintex {

using archive::TCustomExtractor;

namespace {

// The extractor takes FileSpec entries as masks, so a selected name holding "*" or "?" would
// also extract unselected members it happens to match. Those members are excluded by name
// (an exclusion without mask characters matches only its own name, up to case).
std::vector<std::string> unselectedLookalikes(const ArchiveListModel& model, const QModelIndexList& selected,
                                              const std::vector<std::string>& fileSpec) {
  auto hasMaskChars = [](const std::string& s) { return s.find_first_of("*?") != std::string::npos; };
  auto base = [](const std::string& s) {
    const auto slash = s.rfind('/');
    return slash == std::string::npos ? s : s.substr(slash + 1);
  };
  // Selections without mask characters need no exclusions, so the usual case returns before any
  // row is scanned.
  std::vector<std::string> masks;
  for (const std::string& s : fileSpec)
    if (hasMaskChars(s)) masks.push_back(s);
  std::vector<std::string> out;
  if (masks.empty()) return out;
  // One flag per model row, so the indexes in selected must come from this same model and still be
  // in range.
  std::vector<bool> isSelected(std::size_t(model.rowCount()), false);
  for (const QModelIndex& i : selected) isSelected[std::size_t(i.row())] = true;
  auto sameNoCase = [](const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
  };
  for (int r = 0; r < model.rowCount(); ++r) {
    if (isSelected[std::size_t(r)]) continue;
    const std::string& name = model.row(r).name;
    // As an exclusion, a name holding "*" or "?" would act as a mask itself and could drop
    // selected members, so such rows are passed over.
    if (hasMaskChars(name)) continue;
    bool lookalike = false;
    // The mask is tried on the whole name, on the name without its folder, and with both folders
    // removed. With "docs/a*.txt" selected, the row "src/abc.txt" counts through the last test,
    // "a*.txt" against "abc.txt".
    for (const std::string& m : masks)
      lookalike = lookalike || archive::maskMatches(m, name) || archive::maskMatches(m, base(name)) ||
                  archive::maskMatches(base(m), base(name));
    if (!lookalike) continue;
    bool clashes = false;  // excluding it would also exclude a selected name
    // Names can repeat or differ only in case. With "a*" and "abc" selected, a second, unselected
    // "abc" matches the mask, yet excluding it would lose the selected one, so it stays off the
    // list.
    for (const std::string& s : fileSpec) clashes = clashes || sameNoCase(s, name);
    if (!clashes) out.push_back(name);
  }
  return out;
}

} // namespace

// Extractors are made on first need and cached under the entry's windowExtractor name, so types
// that share a name share one object along with its settings. The returned pointer stays owned by
// extractors_. The result is null when no registry entry fits the type or the factory makes
// nothing.
TCustomExtractor* TForm1::extractorFor(int arcType) {
  const auto type = static_cast<archive::TArcType>(arcType);
  // The format registry says which types the window extracts, and with which extractor (the
  // engine may serve more types than the window offers).
  for (const archive::FormatEntry* e : archive::formatRegistry()) {
    if (!e->windowExtractor || !e->makeExtractor || !e->windowTypes.contains(type)) continue;
    for (auto& [name, x] : extractors_)
      if (name == e->windowExtractor) return x.get();
    std::unique_ptr<TCustomExtractor> made = e->makeExtractor();
    if (!made) return nullptr;
    // Callbacks are bound once, when the object is made; later calls return it from the cache
    // already bound.
    bindExtractor(*made);
    extractors_.emplace_back(e->windowExtractor, std::shared_ptr<TCustomExtractor>(std::move(made)));
    return extractors_.back().second.get();
  }
  return nullptr;
}

// The callbacks capture this window, so it has to outlive their last call. They belong to the
// extractor and stay in place from one extraction to the next.
void TForm1::bindExtractor(TCustomExtractor& x) {
  x.ProcessMessages = [clock = QElapsedTimer()]() mutable {
    // The clock is invalid until its first start, so the first call handles events at once. It
    // restarts after processEvents(), which makes the 20 ms count from the end of the event
    // handling. Events handled here can re-enter the window, which is why bextractClick and
    // ShowArchive test extracting_.
    if (clock.isValid() && clock.elapsed() < 20) return;
    QCoreApplication::processEvents();
    clock.start();
  };
  x.OnBegin = [this](TCustomExtractor&, const std::string& fileName, int, bool&) {
    // UnZIP1Begin: the target in the status bar, shortened in the middle to fit.
    const QString text = QStringLiteral("Extracting: ") +
                         QFontMetrics(StatusBar1->font())
                             .elidedText(QFile::decodeName(fileName.c_str()), Qt::ElideMiddle,
                                         std::max(50, StatusBar1->width() - 120));
    StatusBar1->showMessage(text);
    StatusBar1->repaint();
  };
  // Only the byArchive figure is shown; the other number is ignored.
  x.OnProgress = [this](TCustomExtractor&, int, int byArchive) {
    ProgressBar2->setValue(byArchive);
    ProgressBar2->repaint();
  };
  x.OnEnd = [this](TCustomExtractor&, const std::string& fileName, bool crcPass) {
    if (!crcPass)
      dialogs::showMessage(this, QFile::decodeName(fileName.c_str()) +
                                     QStringLiteral("\nExtract failed\n\nOnEnd Event..."));
  };
  x.OnFileExists = [this](TCustomExtractor& sender, const std::string& fileName, std::string&,
                          archive::TOverwriteMode& mode) {
    const int answer = frmOverwrite->ask(QFile::decodeName(fileName.c_str()));
    if (answer == TfrmOverwrite::Yes) {
      mode = archive::omOverwrite;
    } else if (answer == TfrmOverwrite::No) {
      mode = archive::omSkip;
    } else {
      mode = archive::omSkip;
      sender.SetCancel(true);
      return;
    }
    // "Don't ask again": the remaining members follow this answer.
    sender.ConfirmOverwrites = !frmOverwrite->CheckBox1->isChecked();
  };
  x.OnGetPassword = [this](TCustomExtractor&, const std::string&, std::string& password,
                           archive::ZipKeys&, archive::ZipKeys&, bool& tryAgain) {
    const auto entered = dialogs::askPassword(this, QStringLiteral("Encrypted file..."),
                                              QStringLiteral("Enter password"));
    // No value means the prompt was dismissed, which ends the retries. An empty password that was
    // entered still goes through as an answer.
    if (!entered) {
      tryAgain = false;
      return;
    }
    // toStdString() yields UTF-8, so a password with accented letters is tried as its UTF-8 bytes.
    password = entered->toStdString();
  };
  // Numbered errors reach the user through OnEnd's message only.
  x.OnError = nullptr;
}

void TForm1::setExtractCommandsEnabled(bool on) {
  bextract->setEnabled(on);
  menuItem("Extract1")->setEnabled(on);
  menuItem("Extract2")->setEnabled(on);
}

void TForm1::bextractClick() {
  if (ArcReader1->ArchiveFile().empty()) return;
  // One extraction or listing at a time: the engine's decoder state is shared.
  if (extracting_ || archiveReading_) return;
  // Until a first extraction has picked an extractor below, the dialog starts in the archive's own
  // folder: "/data/x.zip" gives "/data". After that it keeps the folder used last.
  if (!CurrentExtractor)
    frmExtract->SetDirectory(QFileInfo(QFile::decodeName(ArcReader1->ArchiveFile().c_str())).absolutePath());
  frmExtract->HasSelection = [this] { return ListView1->selectionModel()->hasSelection(); };
  if (frmExtract->run() != QDialog::Accepted) return;
  const bool selected = frmExtract->RadioIndex() == 0;
  const QModelIndexList rows = ListView1->selectionModel()->selectedRows();
  // The rows are read after the dialog has closed, so the selection is tested again here rather
  // than passing on an empty FileSpec.
  if (selected && rows.isEmpty()) return;

  TCustomExtractor* x = extractorFor(ArcReader1->ArcType());
  if (!x) {
    dialogs::showMessage(this, QStringLiteral("Extract not supported for this filetype"));
    return;
  }
  CurrentExtractor = x;
  x->setArchiveFile(ArcReader1->ArchiveFile());
  x->setExtractDir(QFile::encodeName(frmExtract->Edit1->text()).toStdString());
  x->UseStoredDirs = frmExtract->CheckBox1->isChecked();
  // The combo index is cast directly, so the order of ComboBox1's items must follow the values of
  // TDateAttribute.
  x->DateAttribute = static_cast<archive::TDateAttribute>(frmExtract->ComboBox1->currentIndex());
  // Set anew for each run, because "Don't ask again" may have switched it off on this same object.
  x->ConfirmOverwrites = frmExtract->CheckBox2->isChecked();
  if (!x->ConfirmOverwrites) x->OverwriteMode = archive::omOverwrite;

  // Must be set before Extract() can handle events: from here a second click returns early, and
  // ShowArchive parks its file in pendingArchive_ instead of listing it.
  extracting_ = true;
  setExtractCommandsEnabled(false);
  ProgressBar2->setValue(0);
  Panel3->show();
  setCursor(Qt::WaitCursor);
  const auto finish = [&] {
    Panel3->hide();
    unsetCursor();
    StatusBar1->clearMessage();
    extracting_ = false;
    setExtractCommandsEnabled(true);
  };
  try {
    // The extractor is reused, so a cancel left from an earlier run would otherwise still be set.
    x->SetCancel(false);
    if (selected) {
      // The CAB question asks whether to cancel, so Yes turns go false. Extract() is then skipped,
      // but the steps after the try block still run.
      bool go = true;
      if (ArcReader1->ArcType() == archive::atCab) {
        go = QMessageBox::warning(
                 this, QStringLiteral("Quintex"),
                 QStringLiteral("If extracting more than a single file... because of CABs continuous "
                                "compressed stream method, it is much faster to decompress all "
                                "files from the archive and then delete from disk those you "
                                "do not wish to keep.  For more info on CAB files, see the "
                                "documentation on TUnCAB.\nCancel operation?"),
                 QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes;
      }
      if (go) {
        x->FileSpec.clear();
        QModelIndexList sorted = rows;
        // Puts the names into FileSpec in listing order, whatever order the selection model
        // returned.
        std::sort(sorted.begin(), sorted.end(),
                  [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        // The row's whole stored name: its folder followed by its caption.
        for (const QModelIndex& r : sorted) x->FileSpec.push_back(ListView1Model->row(r.row()).name);
        x->ExcludeSpec = unselectedLookalikes(*ListView1Model, sorted, x->FileSpec);
        x->Extract();
        x->ExcludeSpec.clear();
      }
    } else {
      x->FileSpec = ArcReader1->FileSpec;
      // Both branches assign ExcludeSpec before Extract(), so exclusions left behind by a run that
      // threw do not reach the next one.
      x->ExcludeSpec.clear();
      x->Extract();
    }
  } catch (...) {
    // The panel, cursor and commands are restored before the exception travels on; otherwise
    // extracting_ would stay true and block further extractions.
    finish();
    throw;
  }
  finish();
  if (closeAfterExtract_) {
    // The zero timer lets this function return to the event loop before the window closes. The
    // tree update and any waiting listing are skipped.
    QTimer::singleShot(0, this, &QWidget::close);
    return;
  }
  guard([this] { SetTreePath(frmExtract->Edit1->text()); });
  // A listing asked for while extracting waits until now.
  if (!pendingArchive_.isEmpty()) {
    const QString next = pendingArchive_;
    pendingArchive_.clear();
    // The waiting file is listed only if it is still the current one, as the user or SetTreePath
    // may have moved on since.
    if (next == CurrentFile) listArchive(next);
  }
}

} // namespace quintex
