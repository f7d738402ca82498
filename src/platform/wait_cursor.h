#pragma once
// The hourglass while the window is busy with a long step, restored on every path out of the
// scope (an error thrown included).
#include <QCursor>
#include <QGuiApplication>

namespace quintex {

class WaitCursor {
public:
  WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace quintex
