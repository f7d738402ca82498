#include "fonts.h"

#include <QFontDatabase>

namespace quintex {

QFont courierNewFont(int pointSize) {
  QFont f = QFontDatabase::hasFamily(QStringLiteral("Courier New"))
                ? QFont(QStringLiteral("Courier New"))
                : QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPointSize(pointSize);
  return f;
}

QFont msSansSerifFont(int pointSize) {
  QFont f = QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif"))
                ? QFont(QStringLiteral("MS Sans Serif"))
                : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  f.setPointSize(pointSize);
  return f;
}

} // namespace quintex
