#include "cli/output.h"
#include "picture/bmp.h"
#include "picture/jpeg_codec.h"
#include "picture/picture_loader.h"
#include "picture/transforms.h"
#include "platform/safe_file.h"
#include "viewers/dispatch_table.h"

#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quintex::cli {

namespace {

int usage() {
  std::fputs(
      "usage: quintex-tool picture [--right|--left|--updown|--leftright]... [--bmp OUT] "
      "[--jpeg OUT] FILE\n",
      stderr);
  return kUsage;
}

enum class Step { Right, Left, UpDown, LeftRight };

} // namespace

// quintex-tool picture: loads FILE as the picture view does, turns and mirrors it in order, then
// writes the exports asked for.
int runPicture(std::span<char*> args) {
  std::vector<Step> steps;
  std::string bmpOut, jpegOut, file;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string a = args[i];
    if (a == "--right")
      steps.push_back(Step::Right);
    else if (a == "--left")
      steps.push_back(Step::Left);
    else if (a == "--updown")
      steps.push_back(Step::UpDown);
    else if (a == "--leftright")
      steps.push_back(Step::LeftRight);
    else if ((a == "--bmp" || a == "--jpeg") && i + 1 < args.size())
      (a == "--bmp" ? bmpOut : jpegOut) = args[++i];
    else if (a.starts_with("--") || !file.empty())
      return usage();
    else
      file = a;
  }
  if (file.empty()) return usage();
  const int kind = picture::pictureKindOfExtension(QString::fromStdString(lowerExtension(file)));
  if (kind == 0 || kind == 1) {
    printError(0, "not a picture this command reads", file, "");
    return kUnsupportedInput;
  }
  // Icons, metafiles and the plug-in formats draw through Qt's painter, which needs fonts, so
  // an application object; offscreen keeps the tool independent of any desktop.
  std::unique_ptr<QGuiApplication> app;
  if (!QGuiApplication::instance() && kind >= 5) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "quintex-tool";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QGuiApplication>(argc, argv);
  }
  picture::LoadedPicture loaded;
  try {
    loaded = picture::LoadPicture(QFile::decodeName(file.c_str()), kind);
  } catch (const picture::PictureError& e) {
    printError(e.code(), e.what(), file, "");
    return kFailed;
  }
  if (kind == 4 && loaded.pngResult != 0) {
    printError(loaded.pngResult, "PNG image is not valid", file, "");
    return kFailed;
  }
  std::string out;
  if (kind == 4)
    out += "dib\t" + std::to_string(loaded.png.bitsPerPixel) + "\t" +
           std::to_string(loaded.png.entries) + "\t" + std::to_string(loaded.png.xPelsPerMeter) +
           "\t" + std::to_string(loaded.png.yPelsPerMeter) + "\n";
  const int pixelFormat = loaded.pixelFormat ? static_cast<int>(*loaded.pixelFormat) : -1;
  picture::Dib dib = std::move(loaded.dib);
  for (Step s : steps) {
    switch (s) {
    case Step::Right:
      dib = picture::RotatePicture(dib, kind, pixelFormat, picture::Direction::Clockwise);
      break;
    case Step::Left:
      dib = picture::RotatePicture(dib, kind, pixelFormat, picture::Direction::Anticlockwise);
      break;
    case Step::UpDown:
      dib = picture::TransformByCopy(dib, picture::Operation::MirrorUpDown);
      break;
    case Step::LeftRight:
      dib = picture::TransformByCopy(dib, picture::Operation::MirrorLeftRight);
      break;
    }
  }
  out += std::to_string(kind) + "\t" + std::to_string(dib.width) + "x" +
         std::to_string(dib.height) + "\t" + escapeField(loaded.depthText.toStdString()) + "\t" +
         std::to_string(dib.bitsPerPixel) + "\n";
  try {
    if (!bmpOut.empty()) writeFileSafely(bmpOut, picture::EncodeBmp(dib));
    if (!jpegOut.empty()) writeFileSafely(jpegOut, picture::EncodeJpeg(dib));
  } catch (const picture::PictureError& e) {
    printError(e.code(), e.what(), file, "");
    return kFailed;
  } catch (const FileWriteError& e) {
    printError(0, e.what(), bmpOut.empty() ? jpegOut : bmpOut, "");
    return kFailed;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? kOk : kFailed;
}

} // namespace quintex::cli
