#pragma once
// The folder list editor (TForm5) and its add dialog (TForm6). Both live as long as the main
// window; every change is written to ffolders/folders.txt at once and the Folders menu rebuilt.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace quintex {

class TForm1;
class TForm6;

// The file of the favourite folders, in the data folder.
QString folderListFile();

class TForm5 : public QDialog {
  Q_OBJECT
public:
  explicit TForm5(TForm1* owner);
  void setAddDialog(TForm6* form6) { form6_ = form6; }

  QTreeWidget* ListView1 = nullptr;
  QPushButton *Button1 = nullptr, *bRemove = nullptr, *bModify = nullptr, *Button4 = nullptr;

  // Fills the view from the file: "i:description" and the path, i counted from 1.
  void FillFolderListView();
  void ListView1SelectItem();
  void Button1Click();
  void bRemoveClick();
  void bModifyClick();
  void Button4Click();

protected:
  void showEvent(QShowEvent* event) override;

private:
  int selectedEntry() const;
  TForm1* owner_;
  TForm6* form6_ = nullptr;
};

class TForm6 : public QDialog {
  Q_OBJECT
public:
  TForm6(TForm1* owner, TForm5* form5);

  QLineEdit *Edit1 = nullptr, *Edit2 = nullptr;
  QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;

  void Button1Click();
  void Button2Click();
  void Button3Click();

private:
  TForm1* owner_;
  TForm5* form5_;
};

} // namespace quintex
