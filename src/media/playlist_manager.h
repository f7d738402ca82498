#pragma once
// TForm4, the playlist manager ("Music List Manage"): the lists of mlist/lindex.txt above, the
// entries of the selected list below. Every change is on disk at once; changes to the index
// are reported by playlistsChanged so that the window rebuilds its playlist menus.
#include <QDialog>
#include <QStringList>
#include <functional>

class QPushButton;
class QTreeView;
class QTreeWidget;

namespace quintex::media {

class PlaylistEntriesModel;

class TForm4 : public QDialog {
  Q_OBJECT
public:
  explicit TForm4(QWidget* parent = nullptr);

  QTreeWidget* ListView1 = nullptr;
  QTreeView* ListView2 = nullptr;
  QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button7 = nullptr, *addfile = nullptr,
              *removefile = nullptr, *import = nullptr, *Button6 = nullptr;
  QString IndexPath;
  QString ListPath;

  // The file dialogs od (one m3u file) and odadd (music files); tests replace them. Empty
  // answers are a cancel.
  std::function<QString(QWidget*)> od;
  std::function<QStringList(QWidget*)> odadd;

  // The list file of list `number`.
  static QString PlaylistFilePath(qint32 number);

  void FormShow();
  void FillListIndexView();
  void FillListFilesView();
  void ListView1SelectItem();
  void ListView2SelectItem();
  void Button1Click();
  void Button2Click();
  void Button7Click();
  void addfileClick();
  void removefileClick();
  void importClick();
  void Button6Click();

  // The entries ListView2 shows, in order.
  QStringList shownEntries() const;

signals:
  void playlistsChanged();

protected:
  void showEvent(QShowEvent* event) override;

private:
  int selectedList() const;
  void setListCommands(bool on);
  PlaylistEntriesModel* entries_ = nullptr;
};

} // namespace quintex::media
