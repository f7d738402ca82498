#pragma once
// TfrmExtract: where and what to extract. Created once with the main window, so the choices
// stay from one extraction to the next. It reports the user's answer through its signals.
#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QTreeView;

namespace quintex {

// What "&Extract" was pressed with.
struct ExtractChoice {
  QString destination;           // an existing folder
  bool selectedFiles = false;    // "&Selected Files" rather than "&All Files"
  bool restoreFolders = true;    // "&Restore Original Folders"
  bool confirmOverwrites = true; // "&Confirm file overwrites"
  int dateAttribute = 0;         // DateAttribute's index: FileDate, SystemDate, MaxFileDate
};

class TfrmExtract : public QDialog {
  Q_OBJECT
public:
  explicit TfrmExtract(QWidget* parent = nullptr);

  QLabel* Label2 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLabel* Label1 = nullptr;
  QTreeView* DirectoryListBox1 = nullptr; // the folder tree (in place of drive and folder lists)
  QListView* FileListBox1 = nullptr;      // the files of the chosen folder
  QPushButton* BitBtn1 = nullptr;         // "&Extract"
  QPushButton* BitBtn2 = nullptr;         // cancel
  QPushButton* Button3 = nullptr;         // "&New Folder"
  QRadioButton* SelectedFiles = nullptr;  // RadioGroup1, index 0
  QRadioButton* AllFiles = nullptr;       // RadioGroup1, index 1
  QCheckBox* CheckBox1 = nullptr;         // "&Restore Original Folders"
  QCheckBox* CheckBox2 = nullptr;         // "&Confirm file overwrites"
  QComboBox* ComboBox1 = nullptr;         // DateAttribute

  // Whether the archive list has a selected row (decides the choice on activation, and
  // whether "&Selected Files" may be chosen); set before run().
  void SetHasSelection(bool any) { hasSelection_ = any; }
  // Replaces the modal loop (tests): receives the dialog after its activation, returns the result.
  static std::function<int(TfrmExtract&)> ExecHook;

  // The folder shown in the folder list.
  QString Directory() const;
  void SetDirectory(const QString& folder);
  // 0 "&Selected Files", 1 "&All Files".
  int RadioIndex() const;

  // Activation, then the modal loop (or the hook); when it returns, extractChosen or
  // cancelled is emitted.
  void run();

  void BitBtn1Click();
  void Button3Click();

signals:
  void extractChosen(const quintex::ExtractChoice& choice);
  void cancelled();

private:
  void activate();
  QFileSystemModel* dirModel_ = nullptr;
  QFileSystemModel* fileModel_ = nullptr;
  QString directory_;
  bool hasSelection_ = false;
};

} // namespace quintex
