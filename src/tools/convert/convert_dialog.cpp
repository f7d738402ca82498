/*
 * Turns the text of one field into a number by the source base and writes it into the other field
 * in the target base. The constructor builds two independent sets of radio buttons and connects
 * the push buttons; the conversion keeps no state of its own and reads the widgets afresh on each
 * click. Changing a base or the input therefore leaves the old result standing until the next
 * conversion.
 */
#include "tools/convert/convert_dialog.h"

#include "tools/convert/number_convert.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QValidator>

namespace quintex {
namespace {

// Letters typed into the number become capitals as they are typed; nothing is refused.
class UpperCaseValidator : public QValidator {
public:
  using QValidator::QValidator;
  // The text is changed in place through the reference, and QLineEdit takes over the changed text.
  // Returning Acceptable for everything leaves odd characters to parseNumber, which gives each of
  // them a value.
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

QRadioButton* radio(QWidget* parent, QLayout* layout, const char* name, const char* caption) {
  auto* b = new QRadioButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  layout->addWidget(b);
  return b;
}

// Hex needs no parameter: it is what remains when none of the three is checked. This relies on one
// button of the set being checked from the start.
int baseOf(const QRadioButton* binary, const QRadioButton* octal, const QRadioButton* decimal) {
  if (binary->isChecked()) return 2;
  if (octal->isChecked()) return 8;
  if (decimal->isChecked()) return 10;
  return 16;
}

} // namespace

TfrmConvert::TfrmConvert(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TfrmConvert"));
  setWindowTitle(QStringLiteral("Number Convert"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* label1 = new QLabel(QStringLiteral("Please enter your number:"), this);
  label1->setObjectName(QStringLiteral("Label1"));
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setValidator(new UpperCaseValidator(Edit1));
  auto* label2 = new QLabel(QStringLiteral("The Result:"), this);
  label2->setObjectName(QStringLiteral("Label2"));
  Edit2 = new QLineEdit(this);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Edit2->setReadOnly(true);

  // Each side is a panel of its own, so that the two sets select independently.
  auto* left = new QGroupBox(this);
  left->setObjectName(QStringLiteral("Panel1"));
  auto* leftLayout = new QVBoxLayout(left);
  rb1 = radio(left, leftLayout, "rb1", "Binary");
  ro1 = radio(left, leftLayout, "ro1", "Octal");
  rd1 = radio(left, leftLayout, "rd1", "Decimal");
  rh1 = radio(left, leftLayout, "rh1", "Hex");
  // With one button checked here, Qt's exclusive radio buttons under the same parent keep exactly
  // one checked from then on. The opening choice is decimal to hex.
  rd1->setChecked(true);
  auto* right = new QGroupBox(this);
  right->setObjectName(QStringLiteral("Panel2"));
  auto* rightLayout = new QVBoxLayout(right);
  rb2 = radio(right, rightLayout, "rb2", "Binary");
  ro2 = radio(right, rightLayout, "ro2", "Octal");
  rd2 = radio(right, rightLayout, "rd2", "Decimal");
  rh2 = radio(right, rightLayout, "rh2", "Hex");
  rh2->setChecked(true);

  auto* button2 = new QPushButton(QStringLiteral(">>To"), this);
  button2->setObjectName(QStringLiteral("Button2"));
  // Enter in the input field converts. The other two buttons give up autoDefault, so that having
  // the focus does not make them the default in its place.
  button2->setDefault(true);
  auto* button3 = new QPushButton(QStringLiteral("Cl&ear"), this);
  button3->setObjectName(QStringLiteral("Button3"));
  button3->setAutoDefault(false);
  auto* button1 = new QPushButton(QStringLiteral("&Close"), this);
  button1->setObjectName(QStringLiteral("Button1"));
  button1->setAutoDefault(false);
  connect(button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(button1, &QPushButton::clicked, this, &QDialog::close);

  auto* grid = new QGridLayout(this);
  grid->addWidget(label1, 0, 0);
  grid->addWidget(label2, 0, 2);
  grid->addWidget(Edit1, 1, 0);
  grid->addWidget(button2, 1, 1);
  grid->addWidget(Edit2, 1, 2);
  grid->addWidget(left, 2, 0);
  grid->addWidget(right, 2, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(button3);
  buttons->addWidget(button1);
  grid->addLayout(buttons, 3, 0, 1, 3);
  grid->setSizeConstraint(QLayout::SetFixedSize);
}

// The number passes through a signed 32-bit value between the two bases. "1F" read as hex is 1 *
// 16 + 15 = 31 and shows as "31" in decimal; read as decimal, the F still counts 15, which gives 1
// * 10 + 15 = 25.
void TfrmConvert::Button2Click() {
  const int from = baseOf(rb1, ro1, rd1);
  const int to = baseOf(rb2, ro2, rd2);
  const std::int32_t value = tools::parseNumber(Edit1->text().toStdString(), from);
  Edit2->setText(QString::fromStdString(tools::formatNumber(value, to)));
}

// Only the input is emptied; the last result stays on show.
void TfrmConvert::Button3Click() { Edit1->clear(); }

} // namespace quintex
