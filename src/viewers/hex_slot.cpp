#include "viewers/hex_slot.h"

#include "platform/dialogs.h"
#include "platform/safe_file.h"
#include "viewers/hexedit/hex_editor.h"

#include <QFile>
#include <QFileInfo>

namespace quintex {

HexSlot::HexSlot(SlotHost& host, QObject* parent) : QObject(parent), host_(host) {
  hexedit = new THexEditor;
  connect(hexedit, &THexEditor::stateChanged, this, [this] { host_.commandsChanged(); });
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
  host_.showFileStatus(path);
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
  case SlotCommand::Save:
    if (hexedit->holdsFile() && hexedit->isModified()) hexedit->save();
    break;
  case SlotCommand::SaveAs: {
    if (hexedit->dataSize() == 0) return;
    const QString target = dialogs::saveFileName(host_.dialogParent(), QStringLiteral("Save as"),
                                                 QFileInfo(host_.currentFile()).path(),
                                                 QStringLiteral("All(*.*)"), QString());
    if (!target.isEmpty()) hexedit->saveAs(target);
    host_.commandsChanged();
    break;
  }
  default:
    break;
  }
}

} // namespace quintex
