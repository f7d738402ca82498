// quintex_search_dialog_bench FOLDER [KEYWORD]: runs the search dialog over FOLDER (a body search
// for KEYWORD, or a no-keyword search listing every file) with the results' list shown, and
// prints the time from the click to "Searching...End.", the rows listed and the longest time the
// window went without handling its events.
#include "browser/search_results_model.h"
#include "tools/search/search_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>

using namespace quintex;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fputs("usage: quintex_search_dialog_bench FOLDER [KEYWORD]\n", stderr);
    return 2;
  }
  SearchResultsModel model;
  QTreeView view;
  view.setUniformRowHeights(true);
  view.setModel(&model);
  view.resize(900, 600);
  if (!qEnvironmentVariableIsSet("BENCH_NO_VIEW")) view.show();
  TfrmSearchFiles dialog(&model);
  dialog.show();
  dialog.SearchPathEdit->setText(QString::fromLocal8Bit(argv[1]));
  const bool keyword = argc > 2;
  if (keyword) dialog.sk[0]->setText(QString::fromLocal8Bit(argv[2]));
  dialog.cbName->setChecked(!keyword);
  dialog.cbBody->setChecked(keyword);

  QElapsedTimer clock;
  qint64 last = 0, longest = 0;
  QTimer probe; // a zero timer runs at every turn of the event loop
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
  });
  QTimer::singleShot(200, [&] {
    probe.start(0);
    clock.start();
    last = 0;
    dialog.Button1->click();
    const qint64 total = clock.nsecsElapsed();
    longest = std::max(longest, total - last);
    std::printf("%s: %.1f ms to \"%s\", %d rows, longest pause %.1f ms\n",
                keyword ? "body search" : "no-keyword search", total / 1e6,
                qPrintable(dialog.Label1->text()), model.rowCount(), longest / 1e6);
    app.quit();
  });
  return app.exec();
}
