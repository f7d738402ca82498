#include "error_guard.h"

#include <QMessageBox>
#include <stdexcept>

namespace quintex {

QString describeException(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return QString::fromUtf8(ex.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}

void showErrorBox(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, QStringLiteral("Quintex"), text);
}

} // namespace quintex
