#include "picture/wallpaper.h"

#include "platform/safe_file.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <QJsonDocument>
#include <QJsonValue>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace quintex::picture {
namespace {

constexpr int kTimeLimitMs = 10000;

void runReal(const SetterCommand& command, std::function<void(const QByteArray&)> done) {
  if (command.program.startsWith(QStringLiteral("dbus:"))) {
    if (command.arguments.size() != 3) return done({});
    const QString method = command.arguments[1];
    const int dot = method.lastIndexOf('.');
    QDBusMessage call = QDBusMessage::createMethodCall(command.program.mid(5), command.arguments[0],
                                                       method.left(dot), method.mid(dot + 1));
    call << command.arguments[2];
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, kTimeLimitMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, done](QDBusPendingCallWatcher*) {
                       watcher->deleteLater();
                       done({});
                     });
    return;
  }
  if (QStandardPaths::findExecutable(command.program).isEmpty()) return done({});
  auto* process = new QProcess;
  auto finished = std::make_shared<bool>(false);
  auto finish = [process, done, finished](const QByteArray& out) {
    if (*finished) return;
    *finished = true;
    process->deleteLater();
    done(out);
  };
  QObject::connect(process, &QProcess::finished, process,
                   [process, finish](int code, QProcess::ExitStatus status) {
                     finish(code == 0 && status == QProcess::NormalExit
                                ? process->readAllStandardOutput()
                                : QByteArray());
                   });
  QObject::connect(process, &QProcess::errorOccurred, process, [finish](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) finish({});
  });
  QTimer::singleShot(kTimeLimitMs, process, [process, finish] {
    process->kill();
    finish({});
  });
  process->start(command.program, command.arguments);
}

WallpaperRunner& runner() {
  static WallpaperRunner r;
  return r;
}

void run(const SetterCommand& c, std::function<void(const QByteArray&)> done) {
  if (runner())
    runner()(c, std::move(done));
  else
    runReal(c, std::move(done));
}

// One after the other: a setter's clear must land before its set.
void runChain(std::shared_ptr<QList<SetterCommand>> commands, int next) {
  if (next >= commands->size()) return;
  run(commands->at(next), [commands, next](const QByteArray&) { runChain(commands, next + 1); });
}

SetterCommand gsettings(const QString& schema, const QString& key, const QString& value) {
  return {QStringLiteral("gsettings"), {QStringLiteral("set"), schema, key, value}};
}

} // namespace

void setWallpaperRunner(WallpaperRunner r) { runner() = std::move(r); }

QString wallpaperFilePath() {
  const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  return dir + QStringLiteral("/wallpaperfromquintex2.bmp");
}

QList<SetterCommand> setterCommands(const QString& desktopList, const QString& path,
                                    WallpaperStyle style, const QByteArray& xfceProperties) {
  const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
  QList<SetterCommand> out;
  for (const QString& raw : desktopList.split(':', Qt::SkipEmptyParts)) {
    const QString desktop = raw.trimmed().toUpper();
    // Each setter is given an empty picture first: the same file with the same values would
    // otherwise not be read again.
    if (desktop == "GNOME" || desktop == "BUDGIE" || desktop == "UNITY" || desktop == "CINNAMON" ||
        desktop == "X-CINNAMON") {
      const QString schema = desktop.contains("CINNAMON") ? "org.cinnamon.desktop.background"
                                                          : "org.gnome.desktop.background";
      const QString options = style == WallpaperStyle::Centered    ? "centered"
                              : style == WallpaperStyle::Stretched ? "stretched"
                                                                   : "wallpaper";
      out << gsettings(schema, "picture-uri", "") << gsettings(schema, "picture-uri", uri);
      if (!desktop.contains("CINNAMON")) out << gsettings(schema, "picture-uri-dark", uri);
      out << gsettings(schema, "picture-options", options);
      return out;
    }
    if (desktop == "MATE") {
      const QString options = style == WallpaperStyle::Centered    ? "centered"
                              : style == WallpaperStyle::Stretched ? "stretched"
                                                                   : "wallpaper";
      out << gsettings("org.mate.background", "picture-filename", "")
          << gsettings("org.mate.background", "picture-filename", path)
          << gsettings("org.mate.background", "picture-options", options);
      return out;
    }
    if (desktop == "XFCE") {
      // image-style: 1 centred, 2 tiled, 3 stretched.
      const QString xstyle = style == WallpaperStyle::Centered    ? "1"
                             : style == WallpaperStyle::Stretched ? "3"
                                                                  : "2";
      for (const QByteArray& line : xfceProperties.split('\n')) {
        const QString property = QString::fromUtf8(line.trimmed());
        if (!property.endsWith("/last-image")) continue;
        const QString base = property.left(property.size() - int(strlen("/last-image")));
        auto set = [&](const QString& p, const QString& type, const QString& v) {
          out << SetterCommand{"xfconf-query",
                               {"-c", "xfce4-desktop", "-p", p, "--create", "-t", type, "-s", v}};
        };
        set(property, "string", "");
        set(property, "string", path);
        set(base + "/image-style", "int", xstyle);
      }
      return out;
    }
    if (desktop == "KDE") {
      // FillMode: 6 centred, 0 stretched, 3 tiled.
      const QString fill = style == WallpaperStyle::Centered    ? "6"
                           : style == WallpaperStyle::Stretched ? "0"
                                                                : "3";
      const QString quoted = QString::fromUtf8(
          QJsonDocument::fromVariant(QVariantList{uri}).toJson(QJsonDocument::Compact));
      // quoted is ["..."]: the array's one element, quoted and escaped for the script.
      const QString literal = quoted.mid(1, quoted.size() - 2);
      const QString script =
          "var all = desktops(); for (var i = 0; i < all.length; i++) { var d = all[i]; "
          "d.wallpaperPlugin = 'org.kde.image'; "
          "d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General']; "
          "d.writeConfig('Image', ''); d.writeConfig('Image', " +
          literal + "); d.writeConfig('FillMode', " + fill + "); }";
      out << SetterCommand{"dbus:org.kde.plasmashell",
                           {"/PlasmaShell", "org.kde.PlasmaShell.evaluateScript", script}};
      return out;
    }
  }
  return out;
}

void SetWallpaper(std::string_view bmp, WallpaperStyle style) {
  const QString path = wallpaperFilePath();
  QDir().mkpath(QFileInfo(path).path());
  writeFileSafely(QFile::encodeName(path).toStdString(), bmp);

  QSettings store(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      "/quintex/quintex.ini",
                  QSettings::IniFormat);
  store.beginGroup(QStringLiteral("Control Panel/Desktop"));
  store.setValue(QStringLiteral("WallPaper"), path);
  store.setValue(QStringLiteral("TileWallPaper"), style == WallpaperStyle::Tiled ? "1" : "0");
  store.setValue(QStringLiteral("WallPaperStyle"), style == WallpaperStyle::Stretched ? "2" : "0");
  store.endGroup();
  store.sync();

  const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
  if (desktop.toUpper().contains("XFCE")) {
    run({"xfconf-query", {"-c", "xfce4-desktop", "-l"}}, [desktop, path,
                                                          style](const QByteArray& list) {
      runChain(std::make_shared<QList<SetterCommand>>(setterCommands(desktop, path, style, list)),
               0);
    });
    return;
  }
  runChain(std::make_shared<QList<SetterCommand>>(setterCommands(desktop, path, style)), 0);
}

} // namespace quintex::picture
