#include "command_line.h"

#include <QDir>

namespace quintex {

QString commandLinePath(const QStringList& arguments, const QString& workingFolder) {
  if (arguments.size() < 2) return {};
  QString path = arguments.mid(1).join(' ');
  path.remove('"');
  if (path.isEmpty()) return {};
  return QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path));
}

} // namespace quintex
