// Time from "show this file" to the first painted frame of the text view, and the resident
// memory it adds: quintex_text_view_open FILE [LIMIT_MB]
#include "viewers/text_file.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace {
long residentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}
} // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  const std::uint64_t limit = argc > 2 ? std::stoull(argv[2]) << 20 : 16ull << 20;
  QPlainTextEdit edit;
  edit.resize(1200, 800);
  edit.show();
  QApplication::processEvents();
  const long before = residentKiB();
  QElapsedTimer t;
  t.start();
  const auto content = quintex::readTextFile(argv[1], limit);
  const qint64 readMs = t.elapsed();
  // As the window does: the first part at once, the rest in parts between events.
  const QString text =
      QString::fromUtf16(content->text.data(), static_cast<qsizetype>(content->text.size()));
  constexpr qsizetype kChunk = 256 * 1024;
  edit.setPlainText(text.left(kChunk));
  edit.repaint();
  QApplication::processEvents();
  const qint64 paintMs = t.elapsed();
  qint64 longestStepMs = 0;
  for (qsizetype at = kChunk; at < text.size(); at += kChunk) {
    QElapsedTimer step;
    step.start();
    QTextCursor end(edit.document());
    end.movePosition(QTextCursor::End);
    end.insertText(text.mid(at, kChunk));
    QApplication::processEvents();
    longestStepMs = std::max(longestStepMs, step.elapsed());
  }
  std::printf(
      "%s\tlimit %llu MiB\tread %lld ms\tfirst paint %lld ms\twhole %lld ms\tlongest step %lld ms\t"
      "added RSS %ld MiB\tshown %zu chars%s\n",
      argv[1], static_cast<unsigned long long>(limit >> 20), static_cast<long long>(readMs),
      static_cast<long long>(paintMs), static_cast<long long>(t.elapsed()),
      static_cast<long long>(longestStepMs), (residentKiB() - before) / 1024, content->text.size(),
      content->truncatedAtLimit ? " (truncated)" : "");
  return 0;
}
