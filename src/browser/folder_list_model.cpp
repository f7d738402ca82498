#include "folder_list_model.h"

#include <QDateTime>
#include <QFile>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QMimeDatabase>
#include <algorithm>

namespace quintex {

FolderListModel::FolderListModel(QObject* parent) : QAbstractTableModel(parent) {}

void FolderListModel::setFolder(const QString& folder) {
  folder_ = folder;
  refresh();
}

void FolderListModel::setFilter(const QString& filter) {
  filter_ = filter.toStdString();
  refresh();
}

void FolderListModel::refresh() {
  beginResetModel();
  entries_.clear();
  if (!folder_.isEmpty()) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    auto all = readFolder(QFile::encodeName(folder_).toStdString());
    std::erase_if(all, [&](const FolderEntry& e) { return !filterAdmits(filter_, e.name); });
    entries_ = std::move(all);
    QGuiApplication::restoreOverrideCursor();
  }
  endResetModel();
}

QString FolderListModel::fullPath(int row) const {
  const QString name = QFile::decodeName(QByteArray::fromStdString(entry(row).name));
  return folder_.endsWith('/') ? folder_ + name : folder_ + "/" + name;
}

int FolderListModel::rowOf(const QString& name) const {
  const std::string n = QFile::encodeName(name).toStdString();
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const FolderEntry& e) { return e.name == n; });
  return it == entries_.end() ? -1 : static_cast<int>(it - entries_.begin());
}

int FolderListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int FolderListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QString FolderListModel::typeName(const FolderEntry& e) const {
  if (e.isDir) return tr("Folder");
  const QString name = QFile::decodeName(QByteArray::fromStdString(e.name));
  const int dot = name.lastIndexOf('.');
  const QString ext = dot < 0 ? QString() : name.mid(dot + 1).toLower();
  auto it = typeNames_.find(ext);
  if (it != typeNames_.end()) return *it;
  static const QMimeDatabase db;
  const QMimeType mime = db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
  QString text = mime.isDefault() ? (ext.isEmpty() ? tr("File") : ext.toUpper() + tr(" File"))
                                  : mime.comment();
  typeNames_.insert(ext, text);
  return text;
}

QVariant FolderListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const FolderEntry& e = entry(index.row());
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
      case NameColumn: return QFile::decodeName(QByteArray::fromStdString(e.name));
      case SizeColumn:
        return e.isDir ? QString() : QLocale().formattedDataSize(static_cast<qint64>(e.size));
      case TypeColumn: return typeName(e);
      case DateColumn:
        return QLocale().toString(QDateTime::fromSecsSinceEpoch(e.mtime), QLocale::ShortFormat);
    }
  } else if (role == Qt::DecorationRole && index.column() == NameColumn) {
    return QIcon::fromTheme(e.isDir ? QStringLiteral("folder") : QStringLiteral("text-x-generic"));
  } else if (role == Qt::TextAlignmentRole && index.column() == SizeColumn) {
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

QVariant FolderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case NameColumn: return tr("Name");
    case SizeColumn: return tr("Size");
    case TypeColumn: return tr("Type");
    case DateColumn: return tr("Date Modified");
  }
  return {};
}

} // namespace quintex
