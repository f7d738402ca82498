#pragma once
// TfrmOverwrite: asks whether an existing file is replaced, and reports the answer through
// answered(). Closing it by its frame cancels.
#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace quintex {

class TfrmOverwrite : public QDialog {
  Q_OBJECT
public:
  enum Result { Cancel = 0, No = 2, Yes = 3 };
  explicit TfrmOverwrite(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;
  QPushButton* BitBtn2 = nullptr; // "&No"
  QPushButton* BitBtn1 = nullptr; // "&Yes"
  QCheckBox* CheckBox1 = nullptr; // "Don't ask again"

  // Replaces the modal loop (tests): receives the dialog after its activation.
  static std::function<int(TfrmOverwrite&)> ExecHook;

  // Shows `path`, clears "Don't ask again", runs modally, then emits answered().
  void ask(const QString& path);

signals:
  // Cancel, No or Yes, and whether "Don't ask again" was checked.
  void answered(quintex::TfrmOverwrite::Result answer, bool dontAskAgain);
};

} // namespace quintex
