#pragma once
// The rows of the archive listing: one compact record per member, thirteen columns.
#include <QAbstractTableModel>
#include <QHash>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quintex {

struct ArchiveRow {
  std::string name;     // the member's whole name, UTF-8, "/" between folders
  std::string fileType; // the type name shown for it
  std::uint64_t packed = 0;
  std::uint64_t unpacked = 0;
  std::uint32_t ratio = 0;
  double date = 0; // days since 30 December 1899
  std::uint32_t attr = 0;
  std::string attrText; // the attribute letters
  std::uint32_t crc = 0;
  std::int64_t offset = 0;
  bool encrypted = false;
  std::string comment;
  std::string method;
};

class ArchiveListModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum Column {
    Filename,
    FileType,
    Packed,
    Unpacked,
    Ratio,
    Folder,
    DateTime,
    Attr,
    Crc,
    FileOffset,
    Encrypted,
    FileComment,
    Method,
    ColumnCount
  };

  explicit ArchiveListModel(QObject* parent = nullptr);

  void clear();
  void setRows(std::vector<ArchiveRow> rows);
  const ArchiveRow& row(int r) const { return rows_[static_cast<std::size_t>(r)]; }
  // Sorts by a column; equal keys keep no particular order.
  void sortRows(int column, bool ascending);
  // The text of a cell, as shown.
  QString cellText(int row, int column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  static const char* columnCaption(int column);
  static int columnWidth(int column);

private:
  std::vector<ArchiveRow> rows_;
};

// "mm/dd/yy hh:mm am" with the locale's date separator.
QString archiveDateText(double date);
// The separator a short date format gives: its first non-letter when that is "/", "-" or
// ".", else "/".
QString archiveDateSeparator(const QString& shortDateFormat);

} // namespace quintex
