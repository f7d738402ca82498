#pragma once
// The file list's model: the admitted entries of one folder, as compact records.
#include "folder_entries.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>

namespace quintex {

class FolderListModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum Column { NameColumn, SizeColumn, TypeColumn, DateColumn, ColumnCount };

  explicit FolderListModel(QObject* parent = nullptr);

  QString folder() const { return folder_; }
  void setFolder(const QString& folder);
  // The active pattern followed by ","; "*.*," at creation.
  QString filter() const { return QString::fromStdString(filter_); }
  void setFilter(const QString& filter);
  void refresh();

  const FolderEntry& entry(int row) const { return entries_[static_cast<std::size_t>(row)]; }
  QString fullPath(int row) const;
  int rowOf(const QString& name) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  QString typeName(const FolderEntry& e) const;

  QString folder_;
  std::string filter_ = "*.*,";
  std::vector<FolderEntry> entries_;
  mutable QHash<QString, QString> typeNames_;  // by lower-cased extension
};

} // namespace quintex
