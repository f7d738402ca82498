#pragma once
// TfrmCopy: copies every file of the search results into one folder and logs each step.
// Created once with the main window, so the destination, the option and the log stay.
#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quintex {

class SearchResultsModel;

class TfrmCopy : public QDialog {
  Q_OBJECT
public:
  explicit TfrmCopy(SearchResultsModel* results, QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;
  QLineEdit* DestPath = nullptr;
  QPushButton* Button3 = nullptr; // "..."
  QGroupBox* r = nullptr;
  QButtonGroup* rItems = nullptr; // 0 "Skip", 1 "OverWrite"
  QPushButton* Button1 = nullptr; // "&Start Copy" / "Start Copy" / "Stop"
  QLabel* Label2 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;

  // Whether a copy runs below us (also after "Stop" until it has returned).
  bool copying() const { return copying_; }
  void requestStop() { stop_ = true; }

  void Button1Click();
  void Button3Click();

signals:
  // The copy has returned.
  void copyEnded();

private:
  void log(const QString& line);

  SearchResultsModel* results_;
  bool stop_ = false;
  bool copying_ = false;
};

} // namespace quintex
