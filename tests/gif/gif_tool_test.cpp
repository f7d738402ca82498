// quintex-tool gif against ImageMagick's `convert -coalesce` on GIFs that ImageMagick and
// ffmpeg write at test time, and its output contract.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sstream>

using quintex::test::fixturePath;
using quintex::test::runCommand;
using quintex::test::TempDir;
using quintex::test::toolPath;

namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string f; std::getline(in, f, '\t');) out.push_back(f);
  return out;
}

// The CRC column of quintex-tool gif.
std::vector<std::string> toolCrcs(const std::string& file) {
  int status = -1;
  const auto out = lines(runCommand(toolPath() + " gif '" + file + "' 2>/dev/null", &status));
  EXPECT_EQ(status, 0) << file;
  std::vector<std::string> crcs;
  for (std::size_t i = 1; i < out.size(); ++i) crcs.push_back(fields(out[i]).back());
  return crcs;
}

std::vector<std::string> coalesceCrcs(const std::string& file) {
  int status = -1;
  auto out = lines(
      runCommand(std::string("python3 ") + QUINTEX_GIF_COALESCE_CRC + " '" + file + "'", &status));
  EXPECT_EQ(status, 0) << file;
  return out;
}

void make(const std::string& command) {
  int status = -1;
  runCommand(command + " >/dev/null 2>&1", &status);
  ASSERT_EQ(status, 0) << command;
}

TEST(GifTool, DisposalAndTransparencyAgreeWithConvertCoalesce) {
  TempDir dir;
  const std::string gif = dir.file("dispose.gif");
  // A backdrop, a frame restored to previous, one cleared to background, and transparent
  // frames drawn over the rest; ImageMagick keeps each frame's own disposal.
  make(
      "convert -size 48x32 -delay 7 -dispose None xc:skyblue"
      " -dispose Previous \\( -size 16x12 xc:red \\) -geometry +4+3"
      " -dispose Background \\( -size 20x10 xc:none -fill green -draw 'circle 10,5 10,1' \\) "
      "-geometry +20+16"
      " -dispose None \\( -size 10x10 xc:none -fill yellow -draw 'rectangle 2,2 7,7' \\) "
      "-geometry +30+2 -set page '%wx%h%X%Y' -loop 0 '" +
      gif + "'");
  const auto ours = toolCrcs(gif);
  ASSERT_EQ(ours.size(), 4u);
  EXPECT_EQ(ours, coalesceCrcs(gif));
}

TEST(GifTool, FfmpegAnimationAgreesWithConvertCoalesce) {
  TempDir dir;
  const std::string gif = dir.file("ffmpeg.gif");
  make("ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=10 -t 1.2 -y '" + gif + "'");
  const auto ours = toolCrcs(gif);
  ASSERT_GE(ours.size(), 10u);
  EXPECT_EQ(ours, coalesceCrcs(gif));
}

TEST(GifTool, InterlacedFrameEqualsTheSamePictureNotInterlaced) {
  TempDir dir;
  const std::string plain = dir.file("plain.gif"), inter = dir.file("inter.gif");
  // 37 rows: every interlace pass has rows, and the last group of 8 is partial.
  make("convert -size 29x37 gradient:blue-yellow -colors 32 +dither '" + plain + "'");
  make("convert '" + plain + "' -interlace GIF '" + inter + "'");
  const auto out = lines(runCommand(toolPath() + " gif '" + inter + "'"));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(fields(out[1])[6], "1") << "the file is interlaced";
  EXPECT_EQ(toolCrcs(inter), toolCrcs(plain));
  EXPECT_EQ(toolCrcs(inter), coalesceCrcs(plain));
}

TEST(GifTool, CraftedFilesAgreeWithConvertCoalesce) {
  for (const char* name :
       {"plain.gif", "deferred_clear.gif", "disposal.gif", "interlaced5.gif", "delays.gif"}) {
    const std::string f = fixturePath(std::string("gif/") + name);
    EXPECT_EQ(toolCrcs(f), coalesceCrcs(f)) << name;
  }
}

TEST(GifTool, OutputLinesWarningsAndFrames) {
  TempDir dir;
  int status = -1;
  const auto out = lines(runCommand(
      toolPath() + " gif --frames '" + dir.file("png") + "' " + fixturePath("gif/delays.gif"),
      &status));
  EXPECT_EQ(status, 0);
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0], "screen\t4\t4\t5\t-");
  const std::vector<std::vector<std::string>> expected = {
      {"frame", "1", "0", "0", "4", "4", "0", "0", "0", "-", "120"},
      {"frame", "2", "0", "0", "4", "4", "0", "1", "0", "-", "36"},
      {"frame", "3", "0", "0", "4", "4", "0", "2", "0", "-", "36"},
      {"frame", "4", "0", "0", "4", "4", "0", "50", "0", "-", "600"},
      {"frame", "5", "0", "0", "4", "4", "0", "-", "0", "-", "120"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    auto f = fields(out[i + 1]);
    ASSERT_EQ(f.size(), 12u) << out[i + 1];
    EXPECT_EQ(f.back().size(), 8u);
    f.pop_back();
    EXPECT_EQ(f, expected[i]);
  }
  // The PNG of frame 4 holds the screen whose CRC the line gives.
  const auto png = coalesceCrcs(dir.file("png/frame-0004.png"));
  ASSERT_EQ(png.size(), 1u);
  EXPECT_EQ(png[0], fields(out[4]).back());
  EXPECT_TRUE(std::filesystem::exists(dir.file("png/frame-0005.png")));

  const auto loop = lines(runCommand(toolPath() + " gif " + fixturePath("gif/loop3.gif")));
  EXPECT_EQ(loop.at(0), "screen\t4\t4\t3\t3");
  const auto trans = fields(lines(runCommand(toolPath() + " gif " +
                                             fixturePath("gif/cut_mid_frame.gif") + " 2>/dev/null"))
                                .at(2));
  EXPECT_EQ(trans.at(7), "10");
  EXPECT_EQ(trans.at(9), "3") << "the transparent index";

  const std::string err = runCommand(
      toolPath() + " gif " + fixturePath("gif/bad_introducer.gif") + " 2>&1 >/dev/null", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err, "warning\tInvalid extension introducer\nwarning\tInvalid Image trailer\n");
}

TEST(GifTool, ErrorsAndUsage) {
  int status = -1;
  const std::string file = fixturePath("gif/circular.gif");
  const std::string err = runCommand(toolPath() + " gif " + file + " 2>&1 >/dev/null", &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "error\t0\tCircular decoder table entry\t" + file + "\t\n");
  runCommand(toolPath() + " gif 2>/dev/null", &status);
  EXPECT_EQ(status, 2);
  runCommand(toolPath() + " gif --frames 2>/dev/null", &status);
  EXPECT_EQ(status, 2);
  runCommand(toolPath() + " gif a.gif b.gif 2>/dev/null", &status);
  EXPECT_EQ(status, 2);
}

} // namespace
