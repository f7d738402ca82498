#pragma once
// The search results' model: one compact record per found file, appended in batches while a
// search runs. Type names and icons come from the file's MIME type, looked up for the rows a
// view asks for and once per type, as the file list has them.
#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace quintex {

struct SearchResultRow {
  std::string path; // as on disk
  std::uint64_t size = 0;
  std::int64_t mtime = 0; // seconds since 1970 (UTC)
};

class SearchResultsModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum Column { NameColumn, SizeColumn, TypeColumn, TimeColumn, ColumnCount };

  explicit SearchResultsModel(QObject* parent = nullptr);

  void clear();
  void append(std::vector<SearchResultRow>& rows); // moves the rows in
  const SearchResultRow& row(int r) const { return rows_[static_cast<std::size_t>(r)]; }
  QString path(int r) const;
  // Every row's path, in list order.
  std::vector<std::string> paths() const;
  void setFallbackIcon(const QIcon& file) { fileIcon_ = file; }

  // "Modify Time": local time at two-second resolution, the short date and the long time
  // (without a zone), the date alone at exactly midnight.
  static QString timeText(std::int64_t mtime);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  struct TypeInfo {
    QString name;
    QIcon icon;
  };
  const TypeInfo& typeInfo(int row) const;

  std::vector<SearchResultRow> rows_;
  mutable std::vector<int> typeSlot_; // per row: index into types_, -1 until asked
  mutable std::vector<TypeInfo> types_;
  mutable QHash<QString, int> typeByKey_;
  QIcon fileIcon_;
};

} // namespace quintex
