/*
 * Asks about one existing file at a time and turns the outcome into a single answered() signal.
 * The buttons end the modal loop through done() with their Result value, and ask() reads that
 * value, or the hook's, together with the check box. One dialog serves repeated calls, so ask()
 * resets the path and the check box first.
 */
#include "archive/overwrite_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace quintex {

std::function<int(TfrmOverwrite&)> TfrmOverwrite::ExecHook;

TfrmOverwrite::TfrmOverwrite(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TfrmOverwrite"));
  setWindowTitle(QStringLiteral("Confirm file overwrite..."));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(this);
  Label1->setWordWrap(true);
  layout->addWidget(Label1);
  auto* row = new QHBoxLayout;
  BitBtn2 = new QPushButton(QStringLiteral("&No"), this);
  BitBtn1 = new QPushButton(QStringLiteral("&Yes"), this);
  row->addWidget(BitBtn2);
  row->addWidget(BitBtn1);
  layout->addLayout(row);
  CheckBox1 = new QCheckBox(QStringLiteral("Don't ask again"), this);
  layout->addWidget(CheckBox1);
  connect(BitBtn2, &QPushButton::clicked, this, [this] { done(No); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { done(Yes); });
  // Closing by the frame (or Escape) gives reject(): Cancel.
}

void TfrmOverwrite::ask(const QString& path) {
  Label1->setText(path);
  CheckBox1->setChecked(false);
  int result = Cancel;
  if (ExecHook) {
    result = ExecHook(*this);
  } else {
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    result = exec();
  }
  // Values other than Yes and No become Cancel: reject() gives 0, and a hook returning
  // QDialog::Accepted, 1, also cancels.
  const Result answer = result == Yes ? Yes : result == No ? No : Cancel;
  emit answered(answer, CheckBox1->isChecked());
}

} // namespace quintex
