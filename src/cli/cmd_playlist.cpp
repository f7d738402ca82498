#include "cli/output.h"
#include "media/playlist_store.h"
#include "platform/line_file.h"
#include "platform/safe_file.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace quintex::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsageText =
    "usage: quintex-tool playlist list|show P|create NAME|rename P NAME|remove P|add P FILE...|"
    "import P M3U|drop P I...\n";

// The data folder as the window finds it: $QUINTEX_DATA_DIR, else the executable's folder when
// it holds a writable ini/, else the user's data folder.
std::string dataFolder() {
  if (const char* env = std::getenv("QUINTEX_DATA_DIR"); env && *env)
    return fs::absolute(env).lexically_normal().string();
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path dir = exe.parent_path();
    if (fs::is_directory(dir / "ini") && ::access(dir.c_str(), W_OK) == 0 &&
        ::access((dir / "ini").c_str(), W_OK) == 0)
      return dir.string();
  }
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  const fs::path base = xdg && *xdg ? fs::path(xdg) : fs::path(home ? home : ".") / ".local/share";
  return (base / "Quintex").string();
}

struct Failed {
  int code;
  std::string text, file, extended;
};

// A position from 1 in a list of `count` items.
std::size_t position(const char* arg, std::size_t count, const std::string& file,
                     const char* what) {
  std::size_t value = 0;
  const std::string_view s = arg;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || value < 1 || value > count)
    throw Failed{1, std::string("No such ") + what, file, "position " + std::string(s)};
  return value - 1;
}

int run(std::span<char*> args) {
  using namespace quintex::media;
  const std::string folder = dataFolder() + "/mlist";
  const std::string index = playlistIndexPath(folder);
  const std::string verb = args[0];
  const std::size_t n = args.size();
  auto lines = readPlaylistLines(index);
  auto numberOf = [&](const char* p) {
    const std::size_t k = position(p, linePairCount(lines), index, "playlist");
    return std::pair{k, playlistNumberAt(lines, k, index)};
  };

  if (verb == "list" && n == 1) {
    const auto refs = playlistRefs(lines, index);
    for (std::size_t k = 0; k < refs.size(); ++k)
      std::printf("%zu\t%d\t%s\n", k + 1, refs[k].number, escapeField(refs[k].name).c_str());
    return kOk;
  }
  if (verb == "show" && n == 2) {
    for (const auto& entry : readPlaylistLines(playlistFilePath(folder, numberOf(args[1]).second)))
      std::printf("%s\n", escapeField(entry).c_str());
    return kOk;
  }
  if (verb == "create" && n == 2) {
    const auto number = appendPlaylist(lines, args[1], index);
    writePlaylistLines(index, lines);
    writePlaylistLines(playlistFilePath(folder, number), {});
    std::printf("%d\n", number);
    return kOk;
  }
  if (verb == "rename" && n == 3) {
    const auto k = numberOf(args[1]).first;
    renamePlaylist(lines, k, args[2]);
    writePlaylistLines(index, lines);
    return kOk;
  }
  if (verb == "remove" && n == 2) {
    const auto [k, number] = numberOf(args[1]);
    removePlaylist(lines, k);
    writePlaylistLines(index, lines);
    std::error_code ignored;
    fs::remove(playlistFilePath(folder, number), ignored);
    return kOk;
  }
  if (verb == "add" && n >= 3) {
    const std::string list = playlistFilePath(folder, numberOf(args[1]).second);
    auto entries = readPlaylistLines(list);
    for (std::size_t i = 2; i < n; ++i)
      entries.push_back(fs::absolute(args[i]).lexically_normal().string());
    writePlaylistLines(list, entries);
    return kOk;
  }
  if (verb == "import" && n == 3) {
    const std::string list = playlistFilePath(folder, numberOf(args[1]).second);
    const auto text = readSmallFile(args[2]);
    if (!text) throw Failed{1, "Cannot open file", args[2], ""};
    auto entries = readPlaylistLines(list);
    const auto added =
        m3uEntries(*text, fs::absolute(args[2]).lexically_normal().parent_path().string());
    entries.insert(entries.end(), added.begin(), added.end());
    writePlaylistLines(list, entries);
    std::printf("%zu\n", added.size());
    return kOk;
  }
  if (verb == "drop" && n >= 3) {
    const std::string list = playlistFilePath(folder, numberOf(args[1]).second);
    const auto entries = readPlaylistLines(list);
    std::vector<std::size_t> removed;
    for (std::size_t i = 2; i < n; ++i)
      removed.push_back(position(args[i], entries.size(), list, "entry"));
    writePlaylistLines(list, withoutEntries(entries, removed));
    return kOk;
  }
  std::fputs(kUsageText, stderr);
  return kUsage;
}

} // namespace

// quintex-tool playlist ...: the playlists of the data folder's mlist/, through the same store
// as the window's playlist manager.
int runPlaylist(std::span<char*> args) {
  if (args.empty()) {
    std::fputs(kUsageText, stderr);
    return kUsage;
  }
  try {
    return run(args);
  } catch (const Failed& f) {
    printError(f.code, f.text, f.file, f.extended);
  } catch (const media::PlaylistIndexError& e) {
    printError(2, "Bad playlist index", "", e.what());
  } catch (const std::exception& e) {
    printError(3, e.what(), "", "");
  }
  return kFailed;
}

} // namespace quintex::cli
