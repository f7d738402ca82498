#pragma once
// The desktop wallpaper: the picture is written as a BMP to the application data folder, the
// style is stored in the settings store (group "Control Panel/Desktop", as the Windows registry
// values), then the running desktop's own setter is asked, without a shell, asynchronously and
// with a time limit; a desktop we do not know, or a setter that fails, changes nothing more.
#include <QString>
#include <QStringList>
#include <functional>
#include <string_view>

namespace quintex::picture {

enum class WallpaperStyle { Centered = 1, Stretched = 2, Tiled = 3 };

struct SetterCommand {
  QString program; // "dbus:<service>" for a D-Bus call: arguments path, interface.method, text
  QStringList arguments;
};

// Runs one command; `done` gets its standard output ("" on failure or time-out).
using WallpaperRunner =
    std::function<void(const SetterCommand& command, std::function<void(const QByteArray&)> done)>;
// Tests replace the runner; an empty function puts the real one back.
void setWallpaperRunner(WallpaperRunner runner);

// "wallpaperfromquintex2.bmp" in the application data folder.
QString wallpaperFilePath();

// The commands for the desktop named by XDG_CURRENT_DESKTOP (a colon-separated list);
// Xfce's depend on its listing of properties, asked first (see SetWallpaper).
QList<SetterCommand> setterCommands(const QString& desktop, const QString& path,
                                    WallpaperStyle style, const QByteArray& xfceProperties = {});

// Writes `bmp` through the safe-file writer (throws FileWriteError: nothing else happens),
// stores the values and starts the desktop's setter.
void SetWallpaper(std::string_view bmp, WallpaperStyle style);

} // namespace quintex::picture
