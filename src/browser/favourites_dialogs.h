#pragma once
// The folder list editor (TForm5) and its add dialog (TForm6). Both live as long as the main
// window; every change is written to ffolders/folders.txt at once and reported by the editor's
// folderListChanged, so that its owner rebuilds the Folders menu.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace quintex {

class TForm6;

// The file of the favourite folders, in the data folder.
QString folderListFile();

class TForm5 : public QDialog {
  Q_OBJECT
public:
  explicit TForm5(QWidget* parent = nullptr);
  // The add dialog: what it adds is shown here and reported as this editor's change.
  void setAddDialog(TForm6* form6);

  QTreeWidget* ListView1 = nullptr;
  QPushButton *Button1 = nullptr, *bRemove = nullptr, *bModify = nullptr, *Button4 = nullptr;

  // Fills the view from the file: "i:description" and the path, i counted from 1.
  void FillFolderListView();
  void ListView1SelectItem();
  void Button1Click();
  void bRemoveClick();
  void bModifyClick();
  void Button4Click();

signals:
  // The file of the favourite folders changed, or (Cancel in Modify) the menu is to be read
  // again from it.
  void folderListChanged();

protected:
  void showEvent(QShowEvent* event) override;

private:
  int selectedEntry() const;
  TForm6* form6_ = nullptr;
};

class TForm6 : public QDialog {
  Q_OBJECT
public:
  explicit TForm6(QWidget* parent = nullptr);

  QLineEdit *Edit1 = nullptr, *Edit2 = nullptr;
  QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;

  void Button1Click();
  void Button2Click();
  void Button3Click();

signals:
  // An entry was added to the file.
  void folderAdded();
};

} // namespace quintex
