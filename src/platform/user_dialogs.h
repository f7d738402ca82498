#pragma once
// The small standard dialogs the program asks the user through: the folder picker, the input
// box and the plain message box. Tests replace them, since a modal dialog would wait for a
// user that is not there.
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace quintex {

// The chosen folder, or nullopt when the user cancelled.
std::optional<QString> pickFolder(QWidget* parent, const QString& caption, const QString& startFolder);
// The text entered, or nullopt when the user cancelled.
std::optional<QString> askText(QWidget* parent, const QString& caption, const QString& prompt,
                               const QString& defaultText);
// A message box captioned "Quintex" with one OK button.
void showMessage(QWidget* parent, const QString& text);

struct UserDialogs {
  std::function<std::optional<QString>(QWidget*, const QString& caption, const QString& start)> pickFolder;
  std::function<std::optional<QString>(QWidget*, const QString& caption, const QString& prompt,
                                       const QString& defaultText)>
      askText;
  std::function<void(QWidget*, const QString& text)> showMessage;
};
// Replaces the dialogs whose function is set; a default-constructed value restores them all.
void setUserDialogs(UserDialogs dialogs);

} // namespace quintex
