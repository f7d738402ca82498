#pragma once
// The file list's model: the admitted entries of one folder, as compact records, with the
// list's filter, its column sort (one direction flag per column) and a watch on the folder.
// Type names and icons are looked up lazily, for the rows a view asks for, and once per MIME
// type.
#include "folder_entries.h"

#include <QAbstractTableModel>
#include <QFileSystemWatcher>
#include <QHash>
#include <QIcon>
#include <QString>
#include <QTimer>

namespace quintex {

class FolderListModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum Column { NameColumn, SizeColumn, TypeColumn, DateColumn, ColumnCount };

  explicit FolderListModel(QObject* parent = nullptr);

  QString folder() const { return folder_; }
  // Shows the folder's entries and watches it for changes.
  void setFolder(const QString& folder);
  // The active pattern followed by ","; "*.*," at creation.
  QString filter() const { return QString::fromStdString(filter_); }
  // Filters the entries read anew; the folder is not read again.
  void setFilter(const QString& filter);
  // Reads the folder again: enumerate, filter, sort when sorted is on.
  void refresh();

  int sortColumn() const { return sortColumn_; }
  bool sorted() const { return sorted_; }
  // Direction flag of a column 0..3: on = ascending. Name, Size and Type start on, Date off.
  bool ascending(int column) const { return column >= 0 && column < 4 && ascending_[column]; }
  // A sort request: the sort column becomes `column`; a column 0..3 flips its direction flag
  // first; sorted is on from then on. Re-sorts the entries shown (without reading again).
  void sortBy(int column);

  // Icons for folders and files whose MIME type has no icon in the desktop's theme.
  void setFallbackIcons(const QIcon& folder, const QIcon& file);

  const FolderEntry& entry(int row) const { return all_[rows_[static_cast<std::size_t>(row)]]; }
  QString name(int row) const;
  QString fullPath(int row) const;
  int rowOf(const QString& name) const;
  // The type name shown in the Type column ("EXT File" when the extension has no known type).
  QString typeName(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
  // The shown folder changed on disk (bursts of changes come as one signal).
  void changedOnDisk();

private:
  struct TypeInfo {
    QString name;
    QIcon icon;
  };
  const TypeInfo& typeInfo(int row) const;
  void watch(const QString& folder);
  // rows_ := the admitted entries of all_, sorted when sorted is on.
  void filterAndSort();

  QString folder_;
  std::string filter_ = "*.*,";
  int sortColumn_ = 0;
  bool sorted_ = false;
  bool ascending_[4] = {true, true, true, false};
  std::vector<FolderEntry> all_;    // every entry of the folder, as read
  std::vector<std::uint32_t> rows_; // the rows shown: indexes into all_

  // Per entry of all_: index into types_, -1 until a view asks.
  mutable std::vector<int> typeSlot_;
  mutable std::vector<TypeInfo> types_;
  mutable QHash<QString, int> typeByKey_; // MIME type name, or "?EXT" for unknown extensions
  QIcon folderIcon_, fileIcon_;

  QFileSystemWatcher watcher_;
  QTimer settle_;
};

} // namespace quintex
