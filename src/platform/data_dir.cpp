#include "data_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace quintex {
namespace {

// Copies the files of `from` that `to` lacks; never overwrites the user's own files.
void fillMissing(const QString& from, const QString& to) {
  QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString src = it.next();
    const QString dst = to + "/" + QDir(from).relativeFilePath(src);
    if (QFileInfo::exists(dst)) continue;
    QDir().mkpath(QFileInfo(dst).path());
    QFile::copy(src, dst);
    QFile(dst).setPermissions(QFile(dst).permissions() | QFileDevice::WriteOwner);
  }
}

QString locate() {
  const QString env = qEnvironmentVariable("QUINTEX_DATA_DIR");
  if (!env.isEmpty()) return QDir(env).absolutePath();

  const QString exeDir = QCoreApplication::applicationDirPath();
  const QFileInfo exeIni(exeDir + "/ini");
  if (exeIni.isDir() && QFileInfo(exeDir).isWritable() && exeIni.isWritable()) return exeDir;

  QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QDir().mkpath(user);
  const QString installed = QDir::cleanPath(exeDir + "/../share/quintex");
  if (QFileInfo(installed).isDir())
    fillMissing(installed, user);
  else if (exeIni.isDir())
    fillMissing(exeDir, user); // read-only build or portable copy
  return user;
}

} // namespace

// Not cached: tests point QUINTEX_DATA_DIR elsewhere between cases, and it is asked rarely.
QString dataDir() { return locate(); }

QString dataPath(const QString& relative) { return dataDir() + "/" + relative; }

} // namespace quintex
