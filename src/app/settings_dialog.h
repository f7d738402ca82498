#pragma once
// "Quintex Config": edits the start-up settings of ini/config.ini. Created for each use; what
// it saves takes effect at the next start.
#include <QDialog>
#include <QGroupBox>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace quintex {

// A titled group of radio buttons whose item index is the stored value; -1 = none chosen.
class RadioGroup : public QGroupBox {
  Q_OBJECT
public:
  RadioGroup(const QString& name, const QString& title, const QStringList& items,
             QWidget* parent = nullptr);
  int itemIndex() const;
  // An index outside the items chooses none.
  void setItemIndex(int index);
  int count() const;

private:
  QButtonGroup* buttons_;
};

class TForm3 : public QDialog {
  Q_OBJECT
public:
  explicit TForm3(QWidget* parent = nullptr);

  QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QComboBox* filter = nullptr;
  RadioGroup *inmode = nullptr, *outmode = nullptr, *viewmode = nullptr, *sortby = nullptr,
             *layout = nullptr;

  void FormShow();
  void Button1Click();
  void Button2Click();
  void Button3Click();

protected:
  void showEvent(QShowEvent* event) override;

private:
  bool shown_ = false;
};

} // namespace quintex
