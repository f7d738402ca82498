#include "user_dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace quintex {
namespace {
UserDialogs& replaced() {
  static UserDialogs d;
  return d;
}
} // namespace

void setUserDialogs(UserDialogs dialogs) { replaced() = std::move(dialogs); }

std::optional<QString> pickFolder(QWidget* parent, const QString& caption, const QString& startFolder) {
  if (replaced().pickFolder) return replaced().pickFolder(parent, caption, startFolder);
  const QString folder = QFileDialog::getExistingDirectory(parent, caption, startFolder);
  if (folder.isEmpty()) return std::nullopt;
  return folder;
}

std::optional<QString> askText(QWidget* parent, const QString& caption, const QString& prompt,
                               const QString& defaultText) {
  if (replaced().askText) return replaced().askText(parent, caption, prompt, defaultText);
  bool ok = false;
  const QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, defaultText, &ok);
  if (!ok) return std::nullopt;
  return text;
}

void showMessage(QWidget* parent, const QString& text) {
  if (replaced().showMessage) return replaced().showMessage(parent, text);
  QMessageBox::information(parent, QStringLiteral("Quintex"), text);
}

} // namespace quintex
