// The file list over a folder of 100,000 entries. The folder is $QUINTEX_BENCH_FOLDER when
// set, else one made at start (mixed extensions, sizes and dates). Each benchmark checks its
// result (the entry count, the order) before it reports a time.
#include "browser/folder_entries.h"
#include "browser/folder_list_model.h"
#include "app/main_window.h"
#include "app/status_panels.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QListView>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kEntries = 100000;
std::string gFolder;
std::size_t gCount = 0;

void makeFolder(const std::string& folder) {
  static const char* kExt[] = {".txt", ".jpg", ".GIF", ".zip", ".c", "", ".tar.gz", ".html"};
  std::filesystem::create_directories(folder);
  const std::string payload(4096, 'x');
  for (int i = 0; i < kEntries; ++i) {
    // Names that do not come sorted from the file system.
    const std::string name =
        folder + "/" + std::to_string((i * 7919) % kEntries) + "_File" + kExt[i % 8];
    if (i % 1000 == 0) {
      std::filesystem::create_directory(name + ".d");
      continue;
    }
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + name);
    if (::write(fd, payload.data(), static_cast<std::size_t>(i % 4096)) < 0)
      throw std::runtime_error("write");
    ::close(fd);
    const struct timespec t[2] = {{1000000000 + (i * 104729L) % 700000000, 0},
                                  {1000000000 + (i * 104729L) % 700000000, 0}};
    ::utimensat(AT_FDCWD, name.c_str(), t, 0);
  }
}

bool sortedByName(const std::vector<quintex::FolderEntry>& e) {
  for (std::size_t i = 1; i < e.size(); ++i)
    if (quintex::compareFolded(e[i - 1].name, e[i].name) > 0) return false;
  return true;
}

void BM_ReadFolder(benchmark::State& state) {
  for (auto _ : state) {
    auto entries = quintex::readFolder(gFolder);
    if (entries.size() != gCount) state.SkipWithError("wrong entry count");
    benchmark::DoNotOptimize(entries.data());
  }
}
BENCHMARK(BM_ReadFolder)->Unit(benchmark::kMillisecond);

void BM_SortInMemory(benchmark::State& state) {
  const int column = static_cast<int>(state.range(0));
  const auto read = quintex::readFolder(gFolder);
  for (auto _ : state) {
    state.PauseTiming();
    auto entries = read;
    state.ResumeTiming();
    quintex::sortEntries(entries, column, true);
    benchmark::DoNotOptimize(entries.data());
    state.PauseTiming();
    if (column == quintex::SortByName && !sortedByName(entries)) state.SkipWithError("not sorted");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SortInMemory)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// What a folder change costs the window: the model reads, filters and sorts; a table view
// and an icon view over it lay out and paint their first screen.
void BM_ModelInViews(benchmark::State& state) {
  quintex::FolderListModel model;
  model.sortBy(quintex::SortByName);
  model.sortBy(quintex::SortByName); // ascending
  QTableView table;
  table.setModel(&model);
  table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table.resize(900, 600);
  table.show();
  QListView icons;
  icons.setModel(&model);
  icons.setViewMode(QListView::IconMode);
  icons.setWrapping(true);
  icons.setGridSize(QSize(88, 72));
  icons.setLayoutMode(QListView::Batched);
  icons.resize(900, 600);
  icons.show();
  for (auto _ : state) {
    model.setFolder(QString());
    QApplication::processEvents();
    model.setFolder(QString::fromStdString(gFolder));
    table.repaint();
    icons.repaint();
    QApplication::processEvents();
    if (static_cast<std::size_t>(model.rowCount()) != gCount)
      state.SkipWithError("wrong row count");
  }
}
BENCHMARK(BM_ModelInViews)->Unit(benchmark::kMillisecond)->UseRealTime();

// A filter change and a sort request on a folder already read: no disk access.
void BM_ModelFilterAndSort(benchmark::State& state) {
  quintex::FolderListModel model;
  model.setFolder(QString::fromStdString(gFolder));
  const std::size_t pictures = [] {
    std::size_t n = 0;
    for (const auto& e : quintex::readFolder(gFolder))
      n += quintex::filterAdmits("*.jpg,*.gif,", e.name);
    return n;
  }();
  for (auto _ : state) {
    model.setFilter(QStringLiteral("*.jpg,*.gif,"));
    model.sortBy(quintex::SortByName);
    if (static_cast<std::size_t>(model.rowCount()) != pictures)
      state.SkipWithError("wrong filtered count");
    model.setFilter(QStringLiteral("*.*,"));
    model.sortBy(quintex::SortByName);
    if (static_cast<std::size_t>(model.rowCount()) != gCount) state.SkipWithError("wrong count");
  }
}
BENCHMARK(BM_ModelFilterAndSort)->Unit(benchmark::kMillisecond);

// The whole window: the tree moves to the folder, the list fills and panel 6 counts.
void BM_WindowTreeMove(benchmark::State& state) {
  quintex::TForm1 window;
  window.show();
  QApplication::processEvents();
  const QString empty = QString::fromStdString(gFolder) + ".empty";
  QDir().mkpath(empty);
  const QString expected = QString::number(gCount) + QStringLiteral("Files");
  for (auto _ : state) {
    window.SetTreePath(empty);
    QApplication::processEvents();
    window.SetTreePath(QString::fromStdString(gFolder));
    QApplication::processEvents();
    if (window.StatusBar1->panelText(6) != expected) state.SkipWithError("wrong file count");
  }
  QDir(empty).removeRecursively();
}
BENCHMARK(BM_WindowTreeMove)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  // The window reads and writes its data files in a private copy.
  const auto data =
      std::filesystem::temp_directory_path() / ("quintex-bench-data-" + std::to_string(::getpid()));
  std::filesystem::copy(QUINTEX_SOURCE_DATA_DIR, data, std::filesystem::copy_options::recursive);
  qputenv("QUINTEX_DATA_DIR", QByteArray::fromStdString(data.string()));
  QApplication app(argc, argv);
  std::filesystem::path made;
  if (const char* f = std::getenv("QUINTEX_BENCH_FOLDER")) {
    gFolder = f;
  } else {
    made = std::filesystem::temp_directory_path() / ("quintex-bench-" + std::to_string(::getpid()));
    gFolder = made.string();
    makeFolder(gFolder);
  }
  gCount = quintex::readFolder(gFolder).size();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!made.empty()) std::filesystem::remove_all(made);
  std::filesystem::remove_all(data);
  return 0;
}
