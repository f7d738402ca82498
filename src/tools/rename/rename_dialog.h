#pragma once
// TfrmRenamer, the file name manager: letter case and extension changes of the files chosen in
// one folder. Lives as long as the main window.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeView;

namespace quintex {

class TfrmRenamer : public QDialog {
  Q_OBJECT
public:
  explicit TfrmRenamer(QWidget* parent = nullptr);

  // The folder whose files are listed.
  QString Directory() const { return directory_; }
  void SetDirectory(const QString& folder);
  // Reads the folder's files again through the filter, keeping `select` selected.
  void ReadFileList(const QStringList& select = {});

  void CaseExampleChange(); // the check boxes' and radio buttons' clicks
  void Edit1Change();
  void Button5Click(); // case change
  void Button6Click(); // extension replacement

  QTreeView* DirectoryListBox1 = nullptr;
  QComboBox* FilterComboBox1 = nullptr;
  QListWidget* FileListBox1 = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr;
  QRadioButton *RadioButton7 = nullptr, *RadioButton8 = nullptr, *RadioButton9 = nullptr;
  QLabel *Label5 = nullptr, *Label6 = nullptr, *Label12 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLabel *Label8 = nullptr, *Label10 = nullptr, *Label11 = nullptr;
  QPushButton *Button5 = nullptr, *Button6 = nullptr;

private:
  int caseMode() const;
  // The selected names in list order.
  QStringList selectedNames() const;
  // Renames each selected name to what `rename` gives, showing the progress in `label`.
  void runBatch(QLabel* label, const std::function<QString(const QString&)>& rename);

  QFileSystemModel* dirModel_ = nullptr;
  QString directory_;
};

} // namespace quintex
