#pragma once
// TfrmSearchFiles: the modeless file search dialog. Created once with the main window, so its
// criteria stay from one search to the next. The search fills the search results' model as it
// walks and keeps the window alive through the engine's pump; the window learns of the start
// and the end through the signals.
#include "browser/search_results_model.h"
#include "tools/search/file_search.h"

#include <QDialog>
#include <array>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quintex {

class TfrmSearchFiles : public QDialog {
  Q_OBJECT
public:
  explicit TfrmSearchFiles(SearchResultsModel* results, QWidget* parent = nullptr);

  QLineEdit* SearchPathEdit = nullptr;
  QPushButton* Button3 = nullptr; // "..."
  QCheckBox* cbSub = nullptr;
  std::array<QLineEdit*, 5> sk{};
  QGroupBox* andor = nullptr;
  QButtonGroup* andorItems = nullptr; // 0 "AND", 1 "OR"
  QCheckBox* cbName = nullptr;
  QCheckBox* cbBody = nullptr;
  QCheckBox* cbCaseSensitive = nullptr;
  QGroupBox* types = nullptr;
  std::array<QLineEdit*, 5> ft{};
  QPushButton* Button1 = nullptr; // "Search" / "Stop"
  QPushButton* Button4 = nullptr; // "Close"
  QLabel* Label1 = nullptr;
  QFrame* Panel1 = nullptr;
  QLabel* Label3 = nullptr;

  // Whether a walk runs below us (also after "Stop" until it has returned).
  bool walking() const { return walking_; }
  // Ends a running walk at its next entry or chunk.
  void requestStop() { engine_.requestStop(); }

  void Button1Click();
  void Button3Click();
  void Button4Click();

signals:
  // The walk is about to begin: the results page comes to the front.
  void searchStarting();
  // The walk has returned (completed or stopped).
  void searchEnded();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void flushRows();

  SearchResultsModel* results_;
  search::FileSearch engine_;
  bool walking_ = false;
  std::vector<SearchResultRow> pending_;
};

} // namespace quintex
