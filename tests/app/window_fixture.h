#pragma once
// Starts the real main window in a private data folder and settings store; errors that the
// window would show in a message box are collected instead.
#include "app/main_window.h"
#include "platform/error_guard.h"
#include "support/app_env.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QEvent>
#include <QPointer>
#include <QSettings>
#include <memory>
#include <ostream>

namespace quintex {
// Failed comparisons show the modes by their numbers.
inline void PrintTo(WindowLayout value, std::ostream* os) { *os << static_cast<int>(value); }
inline void PrintTo(ListViewStyle value, std::ostream* os) { *os << static_cast<int>(value); }
} // namespace quintex

namespace quintex::test {

class MainWindowTest : public AppEnvTest {
protected:
  void SetUp() override {
    AppEnvTest::SetUp();
    setErrorDisplay([this](QWidget*, const QString& text) { errors.push_back(text); });
  }
  void TearDown() override {
    window.reset();
    setErrorDisplay({});
  }

  void writeConfig(const QByteArray& body) {
    writeDataFile("ini/config.ini", "[IniParas]\r\n" + body);
  }

  TForm1& start(const QString& commandLineFile = {}) {
    splash = new TfrmWelcome;
    splash->show();
    window = std::make_unique<TForm1>(commandLineFile, splash);
    window->show();
    QApplication::setActiveWindow(window.get()); // so that widgets can take the focus
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return *window;
  }

  // A menu item of the running window by its objectName; null when there is none.
  QAction* menuAction(const QString& name) const { return window->findChild<QAction*>(name); }

  // The history as stored, Item0 to Item5.
  QStringList storedHistory() const {
    QSettings s(configHome() + "/quintex/quintex.ini", QSettings::IniFormat);
    QStringList out;
    for (int i = 0; i < 6; ++i)
      out << s.value(QStringLiteral("HISTORYFILES/Item%1").arg(i), "<absent>").toString();
    return out;
  }

  QString makeFile(const QString& relative, const QByteArray& bytes = "x") {
    writeDataFile("../work/" + relative, bytes);
    return QDir::cleanPath(work() + "/" + relative);
  }

  // An archive made by zip (with `zipArgs`) of members under a scratch folder: each member holds
  // `filler` bytes of "a" and its own name, a member named "...empty.txt" nothing.
  QString makeZip(const QString& name, const QString& zipArgs, const QStringList& members,
                  int filler = 1000) {
    const QString src = work() + "/src-" + name;
    for (const QString& m : members) {
      QDir().mkpath(QFileInfo(src + "/" + m).path());
      QFile f(src + "/" + m);
      f.open(QIODevice::WriteOnly);
      f.write(m.endsWith("empty.txt") ? QByteArray() : QByteArray(filler, 'a') + m.toUtf8());
    }
    const QString zip = work() + "/" + name;
    int rc = -1;
    test::runCommand(
        ("cd '" + src + "' && zip -q -X " + zipArgs + " '" + zip + "' " + members.join(' '))
            .toStdString(),
        &rc);
    EXPECT_EQ(rc, 0);
    return zip;
  }

  std::unique_ptr<TForm1> window;
  QPointer<TfrmWelcome> splash;
  QStringList errors;
};

} // namespace quintex::test
