#pragma once
// Qt's event loop must not see an exception: every handler that runs program logic goes
// through guarded(), which shows what escaped in a message box and keeps the window usable.
#include <QString>
#include <exception>
#include <functional>
#include <utility>

class QWidget;

namespace quintex {

// Shows the error text as the application's standard error display would: a message box.
void showErrorBox(QWidget* parent, const QString& text);
// Replaces the display (tests record the texts instead of blocking in a modal box); an
// empty function restores the message box.
void setErrorDisplay(std::function<void(QWidget*, const QString&)> display);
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
