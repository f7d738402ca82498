/*
 * Holds search hits in the order they arrive and formats them for a view. Hits come in batches
 * through append, and clear empties the list for the next use. typeSlot_ runs parallel to rows_
 * and caches, per row, an index into types_, filled when a view first asks for the type or icon.
 * types_ and typeByKey_ outlive clear, so a type met in one search is not looked up in the theme
 * again in the next.
 */
#include "search_results_model.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QMimeDatabase>

namespace quintex {
namespace {

QString fromDisk(const std::string& s) { return QFile::decodeName(QByteArray::fromStdString(s)); }

// The locale's long time format without its time zone (a directory entry's time has none).
QString longTimeFormat() {
  QString f = QLocale().timeFormat(QLocale::LongFormat);
  QString out;
  bool quoted = false;
  for (QChar c : f) {
    // A "t" inside quotes is literal text and stays; outside them it stands for the time zone.
    // "HH:mm:ss t" becomes "HH:mm:ss" once the trailing blank is trimmed.
    if (c == '\'') quoted = !quoted;
    if (!quoted && c == 't') continue;
    out += c;
  }
  return out.trimmed();
}

} // namespace

SearchResultsModel::SearchResultsModel(QObject* parent) : QAbstractTableModel(parent) {}

void SearchResultsModel::clear() {
  beginResetModel();
  rows_.clear();
  // clear alone keeps the capacity; this asks for the memory of a large result to be given back.
  rows_.shrink_to_fit();
  typeSlot_.clear();
  typeSlot_.shrink_to_fit();
  endResetModel();
}

void SearchResultsModel::append(std::vector<SearchResultRow>& rows) {
  // An empty batch would make the last row smaller than the first, a range beginInsertRows does
  // not accept.
  if (rows.empty()) return;
  const int first = static_cast<int>(rows_.size());
  beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
  for (SearchResultRow& r : rows) rows_.push_back(std::move(r));
  // Old rows keep their slots and new ones start at -1. The sizes must match before endInsertRows,
  // since views may then ask for the new rows' types.
  typeSlot_.resize(rows_.size(), -1);
  endInsertRows();
  // The elements have been moved from, so the caller gets back an empty vector it can fill with
  // the next batch.
  rows.clear();
}

QString SearchResultsModel::path(int r) const { return fromDisk(row(r).path); }

std::vector<std::string> SearchResultsModel::paths() const {
  std::vector<std::string> out;
  out.reserve(rows_.size());
  for (const SearchResultRow& r : rows_) out.push_back(r.path);
  return out;
}

QString SearchResultsModel::timeText(std::int64_t mtime) {
  // Rounds down to an even second: 1001 becomes 1000, and -3 becomes -4.
  const QDateTime t = QDateTime::fromSecsSinceEpoch(mtime - (mtime & 1), Qt::LocalTime);
  const QString date = QLocale().toString(t.date(), QLocale::ShortFormat);
  // A time that is exactly local midnight after the rounding shows the date alone.
  if (t.time() == QTime(0, 0)) return date;
  static const QString format = longTimeFormat();
  return date + " " + QLocale().toString(t.time(), format);
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SearchResultsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

const SearchResultsModel::TypeInfo& SearchResultsModel::typeInfo(int r) const {
  int& slot = typeSlot_[static_cast<std::size_t>(r)];
  if (slot >= 0) return types_[static_cast<std::size_t>(slot)];
  static const QMimeDatabase db;
  const std::string& p = row(r).path;
  // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is taken as the
  // name.
  const QString name = fromDisk(p.substr(p.rfind('/') + 1));
  const QMimeType mime = db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
  // The default type answers "unknown": such a file is typed by its extension, as "EXT File".
  QString ext;
  if (mime.isDefault()) {
    const auto dot = name.lastIndexOf('.');
    if (dot >= 0) ext = name.mid(dot + 1).toUpper();
  }
  // Unknown files share one entry per extension: "a.xyz" and "b.XYZ" both get "?XYZ", and names
  // without an extension get "?".
  const QString key = mime.isDefault() ? QStringLiteral("?") + ext : mime.name();
  auto it = typeByKey_.constFind(key);
  if (it == typeByKey_.constEnd()) {
    TypeInfo info;
    if (!mime.isDefault())
      info.name = mime.comment();
    else
      info.name = ext.isEmpty() ? tr("File") : ext + tr(" File");
    for (const QString& iconName : {mime.iconName(), mime.genericIconName()}) {
      if (!iconName.isEmpty() && QIcon::hasThemeIcon(iconName)) {
        info.icon = QIcon::fromTheme(iconName);
        break;
      }
    }
    if (info.icon.isNull()) info.icon = fileIcon_;
    types_.push_back(std::move(info));
    it = typeByKey_.insert(key, static_cast<int>(types_.size() - 1));
  }
  slot = *it;
  return types_[static_cast<std::size_t>(slot)];
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const SearchResultRow& r = row(index.row());
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
    case NameColumn:
      return fromDisk(r.path);
    case SizeColumn:
      return QString::number(r.size);
    case TypeColumn:
      return typeInfo(index.row()).name;
    case TimeColumn:
      return timeText(r.mtime);
    }
  } else if (role == Qt::DecorationRole && index.column() == NameColumn) {
    return typeInfo(index.row()).icon;
  } else if (role == Qt::ToolTipRole && index.column() == NameColumn) {
    return fromDisk(r.path);
  } else if (role == Qt::TextAlignmentRole && index.column() == SizeColumn) {
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

QVariant SearchResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  // Keeps the size heading in line with its right-aligned numbers.
  if (role == Qt::TextAlignmentRole && section == SizeColumn)
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  switch (section) {
  case NameColumn:
    return QStringLiteral("Name");
  case SizeColumn:
    return QStringLiteral("Size(Bytes)");
  case TypeColumn:
    return QStringLiteral("Type");
  case TimeColumn:
    return QStringLiteral("Modify Time");
  }
  return {};
}

} // namespace quintex
