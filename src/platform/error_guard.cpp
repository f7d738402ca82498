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

namespace {
std::function<void(QWidget*, const QString&)>& display() {
  static std::function<void(QWidget*, const QString&)> d;
  return d;
}
} // namespace

void setErrorDisplay(std::function<void(QWidget*, const QString&)> d) { display() = std::move(d); }

void showErrorBox(QWidget* parent, const QString& text) {
  if (display())
    display()(parent, text);
  else
    QMessageBox::critical(parent, QStringLiteral("Quintex"), text);
}

} // namespace quintex
