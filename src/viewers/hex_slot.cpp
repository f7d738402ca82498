#include "viewers/hex_slot.h"

#include "platform/dialogs.h"
#include "platform/safe_file.h"
#include "viewers/hexedit/hex_editor.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace quintex {

HexSlot::HexSlot(SlotHost& host, QObject* parent) : QObject(parent), host_(host) {
  hexedit = new THexEditor;
  connect(hexedit, &THexEditor::stateChanged, this, [this] { host_.commandsChanged(); });
  connect(hexedit, &THexEditor::cursorMoved, this, [this] { showCaret(); });
  watcher_ = new QFileSystemWatcher(this);
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, &HexSlot::fileChangedOnDisk);
}

void HexSlot::showCaret() {
  if (host_.inPane(hexedit) && hexedit->holdsFile())
    host_.setStatusPanel(
        4, QStringLiteral("Offset 0x") + THexEditor::offsetText(hexedit->cursorPosition(), 1));
}

bool HexSlot::isModified() const { return hexedit->holdsFile() && hexedit->isModified(); }

QString HexSlot::modifiedFile() const { return hexedit->fileName(); }

bool HexSlot::saveModified() {
  bool saved = false;
  host_.guard([&] { saved = save(); });
  return saved;
}

void HexSlot::discardModified() {
  hexedit->clear();
  stamp_.reset();
}

bool HexSlot::save() {
  if (!hexedit->holdsFile() || !hexedit->isModified() || !mayOverwrite()) return false;
  hexedit->save();
  rememberDiskState();
  if (host_.inPane(hexedit)) host_.showFileStatus(hexedit->fileName());
  return true;
}

bool HexSlot::mayOverwrite() {
  const QString file = hexedit->fileName();
  if (!stamp_ || fileStamp(QFile::encodeName(file).toStdString()) == stamp_) return true;
  return dialogs::askYesNo(host_.dialogParent(), QStringLiteral("Quintex"),
                           QStringLiteral("%1 was changed on disk. Overwrite it?").arg(file));
}

void HexSlot::rememberDiskState() {
  const QString file = hexedit->fileName();
  stamp_ = fileStamp(QFile::encodeName(file).toStdString());
  // A save renames a new file over the old one: the watch follows the name, not the inode.
  if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
  if (stamp_) watcher_->addPath(file);
}

void HexSlot::fileChangedOnDisk(const QString& path) {
  if (path != hexedit->fileName()) return;
  const auto now = fileStamp(QFile::encodeName(path).toStdString());
  if (now == stamp_) return; // our own save
  // Unmodified data in front show the file as it is now, at the same place; edited data
  // stay and Save warns.
  if (now && host_.inPane(hexedit) && !hexedit->isModified()) {
    host_.guard([&] {
      const qint64 at = hexedit->cursorPosition();
      hexedit->load(path);
      hexedit->goToOffset(at);
      rememberDiskState();
      host_.showFileStatus(path);
    });
    return;
  }
  if (now && !watcher_->files().contains(path)) watcher_->addPath(path);
}

QWidget* HexSlot::widget() const { return hexedit; }

void HexSlot::show(const QString& path) {
  const std::string native = QFile::encodeName(path).toStdString();
  if (isSpecialFile(native)) {
    host_.showStatusMessage(QString::fromStdString(notRegularFileMessage(native)));
    return;
  }
  host_.showInPane(hexedit);
  hexedit->load(path);
  rememberDiskState();
  host_.showFileStatus(path);
  showCaret();
  host_.takeFront(*this, ViewerKind::Hex);
  host_.commandsChanged();
}

bool HexSlot::enabled(SlotCommand command) const {
  switch (command) {
  case SlotCommand::Undo:
    return hexedit->canUndo();
  case SlotCommand::Redo:
    return hexedit->canRedo();
  case SlotCommand::Cut:
    return hexedit->canCut();
  case SlotCommand::Copy:
    return hexedit->canCopy();
  case SlotCommand::Paste:
    return hexedit->canPaste();
  case SlotCommand::Save:
    return hexedit->holdsFile() && hexedit->isModified();
  case SlotCommand::SaveAs:
    return hexedit->dataSize() > 0;
  // The window's Delete key, like the text view's: only a selection. A single byte goes with
  // the hex view's own Delete key.
  case SlotCommand::Delete:
    return hexedit->selectionLength() > 0;
  default:
    return false;
  }
}

void HexSlot::run(SlotCommand command) {
  switch (command) {
  case SlotCommand::Undo:
    hexedit->undo();
    break;
  case SlotCommand::Redo:
    if (hexedit->canRedo()) hexedit->redo();
    break;
  case SlotCommand::Cut:
    hexedit->cut();
    break;
  case SlotCommand::Copy:
    hexedit->copy();
    break;
  case SlotCommand::Paste:
    hexedit->paste();
    break;
  case SlotCommand::Delete:
    if (hexedit->selectionLength() > 0) hexedit->deleteForward();
    break;
  case SlotCommand::Save:
    save();
    break;
  case SlotCommand::SaveAs: {
    if (hexedit->dataSize() == 0) return;
    // The dialog opens in the shown file's folder; its name field keeps the name chosen last.
    QString initial = QFileInfo(host_.currentFile()).path();
    if (!lastSaveAsName_.isEmpty()) initial += QLatin1Char('/') + lastSaveAsName_;
    const QString target = dialogs::saveFileName(host_.dialogParent(), QStringLiteral("Save as"),
                                                 initial, QStringLiteral("All(*.*)"), QString());
    if (!target.isEmpty()) {
      lastSaveAsName_ = QFileInfo(target).fileName();
      hexedit->saveAs(target);
      rememberDiskState();
    }
    host_.commandsChanged();
    break;
  }
  default:
    break;
  }
}

} // namespace quintex
