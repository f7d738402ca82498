#pragma once
// The Tools menu's dialogs in the running main window: modal dialogs are driven from a timer
// while they run, and message boxes are recorded instead of shown.
#include "app/window_fixture.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QTimer>
#include <functional>

namespace quintex::test {

class ToolDialogTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    dialogs::Overrides o;
    o.information = [this](const QString& caption, const QString& text) {
      messages << caption + ": " + text;
    };
    dialogs::setOverrides(o);
  }
  void TearDown() override {
    dialogs::setOverrides({});
    MainWindowTest::TearDown();
  }

  // Triggers the menu item and runs `f` on the modal dialog of type D it shows, then closes
  // it. False when no such dialog came up.
  template <class D>
  bool withModal(const QString& menuItem, const std::function<void(D&)>& f) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* d = qobject_cast<D*>(modal)) {
        f(*d);
        ran = true;
      }
      if (modal) modal->close();
    });
    menuAction(menuItem)->trigger();
    return ran;
  }

  QStringList messages;
};

} // namespace quintex::test
