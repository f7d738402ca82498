#include "shell_open.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace quintex {

bool shellOpen(const QString& pathOrUrl) {
  const QUrl url =
      QFileInfo(pathOrUrl).isAbsolute() ? QUrl::fromLocalFile(pathOrUrl) : QUrl(pathOrUrl);
  return QDesktopServices::openUrl(url);
}

} // namespace quintex
