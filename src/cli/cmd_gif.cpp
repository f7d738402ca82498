#include "cli/output.h"
#include "picture/gif/gif_animator.h"
#include "picture/gif/gif_composer.h"
#include "picture/gif/gif_image.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

namespace quintex::cli {

namespace {

using namespace quintex::picture::gif;

bool writePng(const std::string& path, const GifComposer& screen) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_set_IHDR(png, info, screen.width(), screen.height(), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    const std::size_t stride = std::size_t(screen.width()) * 4;
    for (int y = 0; y < screen.height(); ++y) png_write_row(png, screen.rgba().data() + stride * y);
    png_write_end(png, info);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0 && ok;
}

std::string field(bool has, unsigned value) { return has ? std::to_string(value) : "-"; }

} // namespace

// quintex-tool gif [--frames DIR] FILE: what the reader and the painter make of FILE, one line
// for the screen and one per composed frame.
int runGif(std::span<char*> args) {
  std::string framesDir;
  std::string file;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string a = args[i];
    if (a == "--frames" && i + 1 < args.size() && framesDir.empty()) {
      framesDir = args[++i];
    } else if (file.empty() && !a.empty() && (a[0] != '-' || a == "-")) {
      file = a;
    } else {
      file.clear();
      break;
    }
  }
  if (file.empty()) {
    std::fputs("usage: quintex-tool gif [--frames DIR] FILE\n", stderr);
    return kUsage;
  }
  TGifGraphic gif;
  gif.OnWarning = [](const std::string& text) {
    const std::string line = "warning\t" + escapeField(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  };
  try {
    gif.LoadFromFile(file);
  } catch (const GifError& e) {
    printError(0, e.what(), file, "");
    return kFailed;
  }
  if (!framesDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(framesDir, ec);
  }

  const auto* loop = gif.LoopExtension();
  std::string out = "screen\t" + std::to_string(gif.Width()) + "\t" + std::to_string(gif.Height()) +
                    "\t" + std::to_string(gif.Images.size()) + "\t" +
                    (loop ? std::to_string(*loop->loops) : std::string("-")) + "\n";
  GifComposer screen(gif);
  for (std::size_t i = 0; i < gif.Images.size(); ++i) {
    const auto& f = gif.Images[i];
    screen.compose(i);
    const auto* gce = f.graphicControl();
    const auto& px = screen.rgba();
    const uLong crc = crc32_z(crc32_z(0, nullptr, 0), px.data(), px.size());
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08lX", crc & 0xFFFFFFFFul);
    out += "frame\t" + std::to_string(i + 1) + "\t" + std::to_string(f.left) + "\t" +
           std::to_string(f.top) + "\t" + std::to_string(f.width) + "\t" +
           std::to_string(f.height) + "\t" + (f.interlaced() ? "1" : "0") + "\t" +
           field(gce, gce ? gce->delay : 0) + "\t" + std::to_string(f.disposal()) + "\t" +
           field(gce && gce->transparent(), gce ? gce->transparentIndex : 0) + "\t" +
           std::to_string(frameDelayMs(f, gif.AnimationSpeed)) + "\t" + hex + "\n";
    if (!framesDir.empty()) {
      char name[32];
      std::snprintf(name, sizeof name, "frame-%04zu.png", i + 1);
      const std::string path = (std::filesystem::path(framesDir) / name).string();
      if (!writePng(path, screen)) {
        std::fwrite(out.data(), 1, out.size(), stdout);
        printError(0, "Cannot write file", path, "");
        return kFailed;
      }
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? kOk : kFailed;
}

} // namespace quintex::cli
