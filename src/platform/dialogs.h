#pragma once
// The few modal questions the program asks, behind functions that tests can replace (a modal
// dialog would wait for a user who is not there).
#include <QFont>
#include <QString>
#include <functional>

class QWidget;

namespace quintex::dialogs {

// A message box with an information icon and an OK button.
void information(QWidget* parent, const QString& caption, const QString& text);
// Yes / No question; true for Yes.
bool askYesNo(QWidget* parent, const QString& caption, const QString& text);
// A save dialog; the chosen path, or empty when cancelled. `filter` in Qt's form
// ("All(*.*)"), `defaultSuffix` without a dot (may be empty).
QString saveFileName(QWidget* parent, const QString& caption, const QString& initialPath,
                     const QString& filter, const QString& defaultSuffix);
// A font dialog starting from `initial`; true and *chosen on OK.
bool chooseFont(QWidget* parent, const QFont& initial, QFont* chosen);

struct Overrides {
  std::function<void(const QString& caption, const QString& text)> information;
  std::function<bool(const QString& caption, const QString& text)> askYesNo;
  std::function<QString(const QString& caption, const QString& initialPath, const QString& filter)>
      saveFileName;
  std::function<bool(const QFont& initial, QFont* chosen)> chooseFont;
};
// Tests install replacements; a member left empty keeps the real dialog.
void setOverrides(Overrides o);

} // namespace quintex::dialogs
