#pragma once
// The real main window started in a folder of the test's own files.
#include "app/window_fixture.h"

#include "browser/folder_list_model.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QTableView>
#include <sys/stat.h>
#include <utime.h>

namespace quintex::test {

class BrowserTest : public MainWindowTest {
protected:
  // Starts with the tree in work()/`folder` and no animations; `config` adds lines.
  TForm1& startIn(const QString& folder, const QByteArray& config = {}) {
    writeConfig("IniDir=" + QFile::encodeName(work() + "/" + folder) +
                "\r\nINMode=0\r\nOUTMode=0\r\n" + config);
    return start();
  }

  // A file of `size` bytes modified at `mtime` (seconds since 1970).
  QString makeSized(const QString& relative, int size, qint64 mtime = 0) {
    const QString path = makeFile(relative, QByteArray(size, 'x'));
    if (mtime) setMtime(path, mtime);
    return path;
  }
  QString makeFolder(const QString& relative) {
    const QString path = work() + "/" + relative;
    QDir().mkpath(path);
    return path;
  }
  static void setMtime(const QString& path, qint64 mtime) {
    struct utimbuf t {
      static_cast<time_t>(mtime), static_cast<time_t>(mtime)
    };
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &t), 0);
  }

  // The names the list shows, top to bottom.
  static QStringList shownNames(const TForm1& w) {
    QStringList out;
    const QAbstractItemModel* m = w.Browser->list->model();
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, 0).data().toString();
    return out;
  }
  static int selectedRow(const TForm1& w) {
    const QModelIndexList s = w.Browser->list->selectionModel()->selectedIndexes();
    return s.isEmpty() ? -1 : s.first().row();
  }
};

} // namespace quintex::test
