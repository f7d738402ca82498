#include "archive_list_model.h"

#include "archive/engine/listing.h"

#include <QLocale>
#include <algorithm>

namespace quintex {
namespace {

struct ColumnInfo {
  const char* caption;
  int width;
  bool right;
};

constexpr ColumnInfo kColumns[ArchiveListModel::ColumnCount] = {
    {"Filename", 120, false},    {"File Type", 120, false}, {"Packed", 75, true},
    {"Unpacked", 75, true},      {"Ratio", 70, false},      {"Folder", 150, false},
    {"Date / Time", 100, false}, {"Attr", 60, false},       {"CRC", 90, false},
    {"File Offset", 80, true},   {"Encrypted", 60, false},  {"File Comment", 120, false},
    {"Method", 90, false},
};

QString dateSeparator() {
  static const QString sep = archiveDateSeparator(QLocale().dateFormat(QLocale::ShortFormat));
  return sep;
}

std::string_view captionOf(const std::string& name) {
  const auto slash = name.rfind('/');
  return slash == std::string::npos ? std::string_view(name)
                                    : std::string_view(name).substr(slash + 1);
}

std::string_view folderOf(const std::string& name) {
  const auto slash = name.rfind('/');
  return slash == std::string::npos ? std::string_view()
                                    : std::string_view(name).substr(0, slash + 1);
}

int compareText(std::string_view a, std::string_view b) {
  const auto ca = QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()));
  const auto cb = QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
  return ca.compare(cb, Qt::CaseInsensitive);
}

template <class T>
int compareNumbers(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

QString archiveDateSeparator(const QString& shortDateFormat) {
  // Only a separator that keeps the fields apart and readable back is taken; a blank or a
  // quoted literal would make "01 02 24" of month, day and year.
  for (QChar c : shortDateFormat)
    if (!c.isLetter()) return c == '/' || c == '-' || c == '.' ? QString(c) : QStringLiteral("/");
  return QStringLiteral("/");
}

QString archiveDateText(double date) {
  QString text = QString::fromStdString(archive::formatListingDate(date));
  const QString sep = dateSeparator();
  if (sep != QLatin1String("/")) text.replace(QLatin1Char('/'), sep);
  return text;
}

ArchiveListModel::ArchiveListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ArchiveListModel::clear() { setRows({}); }

void ArchiveListModel::setRows(std::vector<ArchiveRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int ArchiveListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ArchiveListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

const char* ArchiveListModel::columnCaption(int column) { return kColumns[column].caption; }
int ArchiveListModel::columnWidth(int column) { return kColumns[column].width; }

QString ArchiveListModel::cellText(int r, int column) const {
  const ArchiveRow& m = row(r);
  auto utf8 = [](std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
  };
  switch (column) {
  case Filename:
    return utf8(captionOf(m.name));
  case FileType:
    return utf8(m.fileType);
  case Packed:
    return QString::number(m.packed);
  case Unpacked:
    return QString::number(m.unpacked);
  case Ratio:
    return QString::number(m.ratio) + QLatin1Char('%');
  case Folder:
    return utf8(folderOf(m.name));
  case DateTime:
    return archiveDateText(m.date);
  case Attr:
    return utf8(m.attrText) + QStringLiteral(" (") + QString::number(m.attr) + QLatin1Char(')');
  case Crc:
    return QStringLiteral("%1").arg(m.crc, 8, 16, QLatin1Char('0')).toUpper();
  case FileOffset:
    return QString::number(m.offset);
  case Encrypted:
    return m.encrypted ? QStringLiteral("Yes") : QStringLiteral("No");
  case FileComment:
    return utf8(m.comment);
  case Method:
    return utf8(m.method);
  }
  return {};
}

QVariant ArchiveListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::DisplayRole) return cellText(index.row(), index.column());
  if (role == Qt::TextAlignmentRole)
    return QVariant((kColumns[index.column()].right ? Qt::AlignRight : Qt::AlignLeft) |
                    Qt::AlignVCenter);
  return {};
}

QVariant ArchiveListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
  if (role == Qt::DisplayRole) return QString::fromLatin1(kColumns[section].caption);
  if (role == Qt::TextAlignmentRole)
    return QVariant((kColumns[section].right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  return {};
}

void ArchiveListModel::sortRows(int column, bool ascending) {
  // Sizes and offsets compare as 64-bit numbers, "Attr" by the number in brackets and
  // "Date / Time" by the member's date itself.
  auto compare = [column](const ArchiveRow& a, const ArchiveRow& b) -> int {
    switch (column) {
    case Filename:
      return compareText(captionOf(a.name), captionOf(b.name));
    case Packed:
      return compareNumbers(a.packed, b.packed);
    case Unpacked:
      return compareNumbers(a.unpacked, b.unpacked);
    case FileOffset:
      return compareNumbers(a.offset, b.offset);
    case Ratio:
      return compareNumbers(a.ratio, b.ratio);
    case DateTime:
      return compareNumbers(a.date, b.date);
    case Attr:
      return compareNumbers(a.attr, b.attr);
    case FileType:
      return compareText(a.fileType, b.fileType);
    case Folder:
      return compareText(folderOf(a.name), folderOf(b.name));
    case Crc:
      return compareNumbers(a.crc, b.crc);
    case Encrypted:
      return compareNumbers(a.encrypted, b.encrypted); // "No" before "Yes"
    case FileComment:
      return compareText(a.comment, b.comment);
    case Method:
      return compareText(a.method, b.method);
    }
    return 0;
  };
  emit layoutAboutToBeChanged();
  std::sort(rows_.begin(), rows_.end(), [&](const ArchiveRow& a, const ArchiveRow& b) {
    const int c = compare(a, b);
    return ascending ? c < 0 : c > 0;
  });
  emit layoutChanged();
}

} // namespace quintex
