// The file search and the copy of found files: their commands, and what the window does at a
// search's start and end.
#include "main_window.h"

#include "tools/search/copy_dialog.h"
#include "tools/search/search_dialog.h"

#include <QAction>
#include <QToolButton>

namespace quintex {

namespace {
void showModeless(QDialog* d) {
  d->show();
  d->raise();
  d->activateWindow();
}
} // namespace

void TForm1::connectSearchTools() {
  Menu.Searchfiles1->setEnabled(true);
  Menu.Copysearchedfilestonewfolder1->setEnabled(true);
  searchfiles->setEnabled(true);
  connect(searchfiles, &QToolButton::clicked, this,
          [this] { guard([this] { searchfilesClick(); }); });
  connect(Menu.Searchfiles1, &QAction::triggered, this,
          [this] { guard([this] { Searchfiles1Click(); }); });
  connect(Menu.Copysearchedfilestonewfolder1, &QAction::triggered, this,
          [this] { guard([this] { Copysearchedfilestonewfolder1Click(); }); });
  connect(frmSearchFiles, &TfrmSearchFiles::searchStarting, this, [this] {
    Browser->showSearchResultTab();
    SearchRunning = true;
  });
  connect(frmSearchFiles, &TfrmSearchFiles::searchEnded, this, [this] {
    SearchRunning = false;
    if (closeAfterTools_) close();
  });
  connect(frmCopy, &TfrmCopy::copyEnded, this, [this] {
    if (closeAfterTools_) close();
  });
}

void TForm1::searchfilesClick() { showModeless(frmSearchFiles); }

void TForm1::Searchfiles1Click() { searchfilesClick(); }

void TForm1::Copysearchedfilestonewfolder1Click() { showModeless(frmCopy); }

bool TForm1::holdCloseForTools() {
  const bool busy =
      (frmSearchFiles && frmSearchFiles->walking()) || (frmCopy && frmCopy->copying());
  if (!busy) return false;
  closeAfterTools_ = true;
  if (frmSearchFiles) frmSearchFiles->requestStop();
  if (frmCopy) frmCopy->requestStop();
  return true;
}

} // namespace quintex
