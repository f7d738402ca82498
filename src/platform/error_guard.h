#pragma once
// Qt's event loop must not see an exception: every handler that runs program logic goes
// through guarded(), which shows what escaped in a message box and keeps the window usable.
#include <QString>
#include <exception>
#include <utility>

class QWidget;

namespace quintex {

// Shows the error text as the application's standard error display would.
void showErrorBox(QWidget* parent, const QString& text);
QString describeException(std::exception_ptr e);

template <class F>
bool guarded(QWidget* parent, F&& f) {
  try {
    std::forward<F>(f)();
    return true;
  } catch (...) {
    showErrorBox(parent, describeException(std::current_exception()));
    return false;
  }
}

} // namespace quintex
