/*
 * Keeps one folder's entries in two layers: all_ holds them as read, rows_ holds the indexes of
 * those the filter admits, in display order. A view's row goes through rows_ into all_, so a new
 * filter or sort changes rows_ alone and leaves the entries and their cached types in place.
 * setFolder sets the watch and reads through refresh. A change on disk restarts settle_, whose
 * timeout emits changedOnDisk; the model does not read again by itself, so the receiver has to
 * call refresh.
 */
#include "folder_list_model.h"
#include "platform/wait_cursor.h"

#include <QCursor>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeDatabase>
#include <algorithm>

namespace quintex {
namespace {

QString fromDisk(const std::string& name) {
  return QFile::decodeName(QByteArray::fromStdString(name));
}

// Waiting a little after a change lets a burst of changes (a copy of many files) cost one read.
constexpr int kSettleMs = 300;

} // namespace

FolderListModel::FolderListModel(QObject* parent) : QAbstractTableModel(parent) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  // A start while the timer runs begins the 300 ms anew, so the signal comes once the folder has
  // been quiet that long.
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settle_, qOverload<>(&QTimer::start));
  connect(&settle_, &QTimer::timeout, this, &FolderListModel::changedOnDisk);
}

void FolderListModel::setFolder(const QString& folder) {
  folder_ = folder;
  watch(folder);
  refresh();
}

void FolderListModel::watch(const QString& folder) {
  if (const QStringList old = watcher_.directories(); !old.isEmpty()) watcher_.removePaths(old);
  // A change already noted for the old folder would otherwise be announced after the new one is
  // shown.
  settle_.stop();
  if (!folder.isEmpty()) watcher_.addPath(folder);
}

void FolderListModel::setFilter(const QString& filter) {
  filter_ = filter.toStdString();
  beginResetModel();
  filterAndSort();
  endResetModel();
}

void FolderListModel::refresh() {
  beginResetModel();
  all_.clear();
  rows_.clear();
  if (!folder_.isEmpty()) {
    WaitCursor wait;
    all_ = readFolder(QFile::encodeName(folder_).toStdString());
    filterAndSort();
  }
  // One slot per entry of all_, unknown again because the old slots belong to the previous read.
  // This has to come before endResetModel, after which views ask for types. types_ stays, since it
  // depends on the MIME type and not on the folder.
  typeSlot_.assign(all_.size(), -1);
  // A folder that was gone and came back (or was replaced) is watched again.
  if (!folder_.isEmpty() && watcher_.directories().isEmpty()) watcher_.addPath(folder_);
  endResetModel();
}

void FolderListModel::filterAndSort() {
  WaitCursor wait;
  rows_.clear();
  for (std::size_t i = 0; i < all_.size(); ++i)
    if (filterAdmits(filter_, all_[i].name)) rows_.push_back(static_cast<std::uint32_t>(i));
  if (sorted_) sortRows(all_, rows_, sortColumn_, ascending(sortColumn_));
}

void FolderListModel::sortBy(int column) {
  sortColumn_ = column;
  // The flag flips before the sort: Name starts on, so its first request sorts descending, while
  // Date starts off and first sorts oldest first.
  if (column >= 0 && column < 4) ascending_[column] = !ascending_[column];
  sorted_ = true;
  beginResetModel();
  {
    WaitCursor wait;
    sortRows(all_, rows_, sortColumn_, ascending(sortColumn_));
  }
  endResetModel();
}

void FolderListModel::setFallbackIcons(const QIcon& folder, const QIcon& file) {
  folderIcon_ = folder;
  fileIcon_ = file;
  // Cached types may hold the old fallback icons. The slots are indexes into types_, so they must
  // go back to -1 together with it, or typeInfo would read past the emptied list.
  types_.clear();
  typeByKey_.clear();
  std::fill(typeSlot_.begin(), typeSlot_.end(), -1);
}

QString FolderListModel::name(int row) const { return fromDisk(entry(row).name); }

QString FolderListModel::fullPath(int row) const {
  const QString n = name(row);
  return folder_.endsWith('/') ? folder_ + n : folder_ + "/" + n;
}

int FolderListModel::rowOf(const QString& name) const {
  // Compares the bytes on disk, so the name is encoded first; an entry the filter leaves out gives
  // -1 just like a missing one.
  const std::string n = QFile::encodeName(name).toStdString();
  const auto it =
      std::find_if(rows_.begin(), rows_.end(), [&](std::uint32_t i) { return all_[i].name == n; });
  return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

int FolderListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FolderListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

const FolderListModel::TypeInfo& FolderListModel::typeInfo(int row) const {
  // The slot belongs to the entry, not the row, so it survives sorting. The returned reference
  // points into types_ and holds only until a later lookup adds a type; the callers here copy what
  // they need at once.
  int& slot = typeSlot_[rows_[static_cast<std::size_t>(row)]];
  if (slot >= 0) return types_[static_cast<std::size_t>(slot)];
  static const QMimeDatabase db;
  const FolderEntry& e = entry(row);
  QMimeType mime = e.isDir ? db.mimeTypeForName(QStringLiteral("inode/directory"))
                           : db.mimeTypeForFile(fromDisk(e.name), QMimeDatabase::MatchExtension);
  // The default type (application/octet-stream) is what the database answers for "unknown":
  // such files are typed by their extension, as "EXT File".
  QString ext;
  // For an unknown "a.xyz", mid(1) drops the dot and the key becomes "?XYZ"; the "?" keeps such
  // keys apart from MIME names.
  if (!e.isDir && mime.isDefault()) ext = fromDisk(std::string(e.extension())).mid(1).toUpper();
  const QString key = e.isDir || !mime.isDefault() ? mime.name() : QStringLiteral("?") + ext;
  auto it = typeByKey_.constFind(key);
  if (it == typeByKey_.constEnd()) {
    TypeInfo info;
    if (e.isDir || !mime.isDefault())
      info.name = mime.comment();
    else
      info.name = ext.isEmpty() ? tr("File") : ext + tr(" File");
    for (const QString& iconName : {mime.iconName(), mime.genericIconName()}) {
      if (!iconName.isEmpty() && QIcon::hasThemeIcon(iconName)) {
        info.icon = QIcon::fromTheme(iconName);
        break;
      }
    }
    if (info.icon.isNull()) info.icon = e.isDir ? folderIcon_ : fileIcon_;
    types_.push_back(std::move(info));
    it = typeByKey_.insert(key, static_cast<int>(types_.size() - 1));
  }
  slot = *it;
  return types_[static_cast<std::size_t>(slot)];
}

QString FolderListModel::typeName(int row) const { return typeInfo(row).name; }

QVariant FolderListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const FolderEntry& e = entry(index.row());
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
    case NameColumn:
      return fromDisk(e.name);
    // 0 bytes gives 0 KB, 1 to 1024 give 1 KB and 1025 gives 2 KB; folders stay blank.
    case SizeColumn:
      // As the desktop's shell list shows it: whole kilobytes, rounded up.
      return e.isDir ? QString()
                     : QLocale().toString(static_cast<qint64>((e.size + 1023) / 1024)) + tr(" KB");
    case TypeColumn:
      return typeInfo(index.row()).name;
    case DateColumn:
      return QLocale().toString(QDateTime::fromSecsSinceEpoch(e.mtime), QLocale::ShortFormat);
    }
  } else if (role == Qt::DecorationRole && index.column() == NameColumn) {
    return typeInfo(index.row()).icon;
  } else if (role == Qt::ToolTipRole && index.column() == NameColumn) {
    return fromDisk(e.name);
  } else if (role == Qt::TextAlignmentRole && index.column() == SizeColumn) {
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

QVariant FolderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
  case NameColumn:
    return tr("Name");
  case SizeColumn:
    return tr("Size");
  case TypeColumn:
    return tr("Type");
  case DateColumn:
    return tr("Date Modified");
  }
  return {};
}

} // namespace quintex
