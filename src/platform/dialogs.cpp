#include "dialogs.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>

namespace quintex::dialogs {
namespace {
Overrides& overrides() {
  static Overrides o;
  return o;
}
} // namespace

void setOverrides(Overrides o) { overrides() = std::move(o); }

void information(QWidget* parent, const QString& caption, const QString& text) {
  if (overrides().information) return overrides().information(caption, text);
  QMessageBox::information(parent, caption, text);
}

bool askYesNo(QWidget* parent, const QString& caption, const QString& text) {
  if (overrides().askYesNo) return overrides().askYesNo(caption, text);
  return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

QString saveFileName(QWidget* parent, const QString& caption, const QString& initialPath,
                     const QString& filter, const QString& defaultSuffix) {
  if (overrides().saveFileName) return overrides().saveFileName(caption, initialPath, filter);
  QFileDialog dialog(parent, caption, initialPath, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(defaultSuffix);
  dialog.selectFile(initialPath);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

bool chooseFont(QWidget* parent, const QFont& initial, QFont* chosen) {
  if (overrides().chooseFont) return overrides().chooseFont(initial, chosen);
  bool ok = false;
  const QFont f = QFontDialog::getFont(&ok, initial, parent);
  if (ok) *chosen = f;
  return ok;
}

} // namespace quintex::dialogs
