#pragma once
#include <QString>

namespace quintex {

// The folder that holds ini/, help/, mlist/ and ffolders/: $QUINTEX_DATA_DIR when set; else
// the executable's folder when it holds ini/ and is writable (a build tree); else the user's
// application data folder, filled on first use from the installed copy in ../share/quintex.
QString dataDir();
// dataDir() joined with a relative path such as "ini/config.ini".
QString dataPath(const QString& relative);

} // namespace quintex
