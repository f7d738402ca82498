// Time from selecting an archive to its rows being in the listing, in the real main window:
// quintex_archive_view_open ARCHIVE
#include "app/main_window.h"
#include "archive/archive_list_model.h"
#include "archive/archive_slot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStackedWidget>
#include <QTreeView>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  quintex::TForm1 window;
  window.resize(1200, 800);
  window.pcontent->setCurrentWidget(window.archiveSlot->ListView1);
  QElapsedTimer t;
  t.start();
  window.CurrentFile = QString::fromLocal8Bit(argv[1]);
  window.ShowArchive();
  const qint64 listed = t.elapsed();
  window.archiveSlot->ListView1->repaint();
  std::printf("%s\t%d rows\tlisted %lld ms\tpainted %lld ms\n", argv[1],
              window.archiveSlot->ListView1Model->rowCount(), static_cast<long long>(listed),
              static_cast<long long>(t.elapsed()));
  return 0;
}
