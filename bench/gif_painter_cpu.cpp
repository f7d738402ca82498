// Plays a GIF with the painter thread for a while, the UI thread taking each frame handed over
// (as the window would before drawing it), and prints the process's CPU time against the
// wall-clock time: the painter's share of one core, without the drawing.
//   usage: gif_painter_cpu FILE [seconds]
#include "picture/gif/gif_painter_qt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

using namespace quintex::picture::gif;

namespace {

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fputs("usage: gif_painter_cpu FILE [seconds]\n", stderr);
    return 2;
  }
  auto gif = std::make_shared<TGifGraphic>();
  try {
    gif->LoadFromFile(argv[1]);
  } catch (const GifError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  TGIFPainter painter(gif, nullptr);
  long frames = 0;
  QObject::connect(&painter, &TGIFPainter::FrameReady, [&] {
    const QImage image = painter.Frame();
    if (!image.isNull()) ++frames;
  });
  const double cpu0 = cpuSeconds();
  QElapsedTimer wall;
  wall.start();
  painter.Start();
  QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
  app.exec();
  painter.Stop();
  const double cpu = cpuSeconds() - cpu0, secs = wall.elapsed() / 1000.0;
  std::printf("%ld frames taken in %.1f s (%.1f a second); CPU %.2f s = %.1f%% of one core\n",
              frames, secs, frames / secs, cpu, 100.0 * cpu / secs);
  return 0;
}
