// WAV to MP3: the header walk over sox-made and hand-edited WAVs, the sample conversion, the
// frame headers of the output, and the decoded output (lame --decode) against the input.
#include "support/temp_dir.h"
#include "tools/wav2mp3/blade_enc.h"
#include "tools/wav2mp3/wav2mp3.h"
#include "tools/wav2mp3/wav_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sys/stat.h>

using namespace quintex::tools;
using namespace quintex::test;

namespace {

// Writes the low byte first, as RIFF sizes need; each cast keeps just the low 8 bits. 1000000,
// which is 0x000F4240, becomes the bytes 40 42 0F 00.
std::string le32s(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}
// The size field counts the body without its pad byte, while the next chunk starts on an even
// offset. "INFOabc" therefore declares 7 but takes 8 + 7 + 1 = 16 bytes, and a reader has to skip
// the pad itself.
std::string chunk(const std::string& id, const std::string& body) {
  std::string c = id + le32s(static_cast<std::uint32_t>(body.size())) + body;
  if (body.size() & 1) c += '\0';
  return c;
}
// The RIFF size covers "WAVE" and the chunks but not the first 8 bytes. Cases that append text
// after this call leave a file longer than its RIFF size declares.
std::string riff(const std::string& chunks) {
  return "RIFF" + le32s(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}
// Builds the 16 fixed bytes of a fmt chunk, then `extra` for the longer variants. Nothing is
// validated, so impossible formats can be built as well.
std::string fmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                    std::uint16_t bits, const std::string& extra = {}) {
  // Bytes per frame: 2 channels of 16 bits give 4. The division truncates, so mono 12-bit gives 1,
  // and 0 channels give 0.
  const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
  std::string b;
  for (std::uint16_t v : {tag, channels})
    b += std::string{static_cast<char>(v), static_cast<char>(v >> 8)};
  b += le32s(rate) + le32s(rate * align);
  for (std::uint16_t v : {align, bits})
    b += std::string{static_cast<char>(v), static_cast<char>(v >> 8)};
  return b + extra;
}

// The PCM of a sox-made signal: `seconds` of a 440 Hz sine with a slow tremolo, raw 16-bit.
std::string soxRaw(const TempDir& dir, int rate, int channels, double seconds) {
  // The raw file stays in `dir` after the call. The encode test reads it again under this name to
  // wrap it in a WAV, so the two places must agree.
  const std::string raw = dir.file("signal.raw");
  runCommand("sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) +
             " -b 16 -e signed -t raw " + raw + " synth " + std::to_string(seconds) +
             " sine 440 tremolo 3 60 vol 0.8");
  return readFile(raw);
}

// The input only views `bytes`, which must outlive the call; `f` receives whatever the header walk
// found.
WavStatus walk(const std::string& bytes, WavFormat& f) {
  MemoryWavInput in(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  return readWavHeader(in, f);
}

// Each layout differs from the plain one in one respect. The odd-sized ones reach "data" only if
// the pad byte is skipped, and a chunk ahead of "fmt " is refused rather than stepped over.
TEST(WavHeader, WalkOverHandMadeLayouts) {
  const std::string pcm(4000, '\x01');
  const std::string fmt16 = chunk("fmt ", fmtBody(1, 2, 44100, 16));
  // An oversized length is judged by its chunk: LIST declaring 1000000 bytes is NotWave, whereas
  // data declaring 1000000 with 4000 present is Ok and clipped to 4000. The truncated header stops
  // at byte 30, which is 12 + 8 + 10, so 10 of the 16 format bytes remain.
  struct {
    const char* what;
    std::string bytes;
    WavStatus status;
    std::uint64_t dataSize;
  } cases[] = {
      {"plain", riff(fmt16 + chunk("data", pcm)), WavStatus::Ok, 4000},
      {"chunk before fmt", riff(chunk("JUNK", "ab") + fmt16 + chunk("data", pcm)),
       WavStatus::NotWave, 0},
      {"18-byte fmt",
       riff(chunk("fmt ", fmtBody(1, 2, 44100, 16, std::string(2, '\0'))) + chunk("data", pcm)),
       WavStatus::Ok, 4000},
      {"odd fmt", riff(chunk("fmt ", fmtBody(1, 2, 44100, 16, "x")) + chunk("data", pcm)),
       WavStatus::Ok, 4000},
      {"odd LIST and fact",
       riff(fmt16 + chunk("LIST", "INFOabc") + chunk("fact", "12345") + chunk("data", pcm)),
       WavStatus::Ok, 4000},
      {"no data", riff(fmt16 + chunk("LIST", "INFOabc")), WavStatus::NotWave, 0},
      {"chunk past the end", riff(fmt16) + "LIST" + le32s(1000000) + "abc", WavStatus::NotWave, 0},
      {"data past the end", riff(fmt16) + "data" + le32s(1000000) + pcm, WavStatus::Ok, 4000},
      {"truncated header", riff(fmt16).substr(0, 30), WavStatus::NotWave, 0},
      {"short fmt",
       riff(chunk("fmt ", fmtBody(1, 2, 44100, 16).substr(0, 14)) + chunk("data", pcm)),
       WavStatus::NotWave, 0},
      {"A-law", riff(chunk("fmt ", fmtBody(6, 1, 44100, 8)) + chunk("data", pcm)),
       WavStatus::Compressed, 0},
      {"22050 Hz", riff(chunk("fmt ", fmtBody(1, 1, 22050, 16)) + chunk("data", pcm)),
       WavStatus::BadRate, 0},
      {"3 channels", riff(chunk("fmt ", fmtBody(1, 3, 48000, 16)) + chunk("data", pcm)),
       WavStatus::Unsupported, 0},
      {"0 channels", riff(chunk("fmt ", fmtBody(1, 0, 48000, 16)) + chunk("data", pcm)),
       WavStatus::Unsupported, 0},
      {"12 bits", riff(chunk("fmt ", fmtBody(1, 1, 48000, 12)) + chunk("data", pcm)),
       WavStatus::Unsupported, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WavFormat f;
    EXPECT_EQ(walk(c.bytes, f), c.status);
    // The data size counts only when the walk succeeds; the zeros in the failing rows are never
    // compared.
    if (c.status == WavStatus::Ok) {
      EXPECT_EQ(f.dataSize, c.dataSize);
    }
  }
}

TEST(WavHeader, ExtensibleFormatCountsAsPcmOnlyWithThePcmSubFormat) {
  // The explicit length 16 is needed because the literal contains zero bytes, at the first of
  // which a plain C string would end.
  const std::string pcmGuid("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 16);
  // Only the first byte differs between the two GUIDs, so the status must come from the sub-format
  // and not from the shared 0xFFFE tag.
  const std::string floatGuid = "\x03" + pcmGuid.substr(1);
  for (const auto& [guid, status] :
       {std::pair{pcmGuid, WavStatus::Ok}, std::pair{floatGuid, WavStatus::Compressed}}) {
    // The leading 0x16 is the extension size, 22 = 2 + 4 + 16 bytes after the size field itself.
    // With the 16 fixed bytes the fmt body comes to 40.
    const std::string ext = std::string("\x16\x00\x18\x00\x03\x00\x00\x00", 8) + guid;
    const std::string bytes = riff(chunk("fmt ", fmtBody(0xFFFE, 2, 48000, 24, ext)) +
                                   chunk("data", std::string(60, 'a')));
    WavFormat f;
    EXPECT_EQ(walk(bytes, f), status);
  }
}

// The input is little-endian, and wider samples keep their top two bytes without rounding: 12 34
// 56 becomes 0x5634 and 12 34 56 78 becomes 0x7856. 8-bit input is unsigned around 0x80, so 0xFF
// gives (255 - 128) * 256 = 32512.
TEST(WavSamples, ConversionTo16Bits) {
  const std::uint8_t u8[] = {0x00, 0x80, 0xFF};
  const std::uint8_t s24[] = {0x12, 0x34, 0x56, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x77};
  const std::uint8_t s32[] = {0x12, 0x34, 0x56, 0x78, 0x00, 0x00, 0x00, 0x80};
  // Shared by the three conversions; the largest of them yields 3 values. The counts are asserted
  // before the elements are read, so leftovers from an earlier call can't pass as results.
  std::int16_t out[4] = {};
  ASSERT_EQ(convertTo16(u8, 8, out), 3u);
  EXPECT_EQ(out[0], -32768);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 32512);
  ASSERT_EQ(convertTo16(s24, 24, out), 3u); // the partial value at the end is dropped
  EXPECT_EQ(out[0], 0x5634);
  EXPECT_EQ(out[1], static_cast<std::int16_t>(0x80FF));
  EXPECT_EQ(out[2], 0);
  ASSERT_EQ(convertTo16(s32, 32, out), 2u);
  EXPECT_EQ(out[0], 0x7856);
  EXPECT_EQ(out[1], -32768);
}

// The header fields the tests compare, decoded from the 4 bytes that start a frame. `mode` is the
// raw two-bit value, 3 for mono and 0 for stereo.
struct FrameHeader {
  int bitrate = 0, rate = 0, mode = 0;
  bool crc = false, priv = false, copyright = false, original = false;
};

// Walks every MPEG-1 Layer III frame of the file; false when a frame header is not one.
bool readFrames(const std::string& mp3, std::vector<FrameHeader>& frames) {
  // Both tables are indexed by header bits. Rate index 3 and bitrate index 15 have no entry, so
  // the check in the loop must reject them before the lookups.
  static const int kRates[] = {44100, 48000, 32000};
  static const int kBitrates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  std::size_t pos = 0;
  while (pos + 4 <= mp3.size()) {
    const auto* h = reinterpret_cast<const std::uint8_t*>(mp3.data() + pos);
    // The mask 0xFE ignores the CRC bit, so frames with and without a checksum are accepted.
    // Bitrate index 0 is refused too, since a frame length can't be computed from it.
    if (h[0] != 0xFF || (h[1] & 0xFE) != 0xFA || (h[2] >> 4) == 0 || (h[2] >> 4) == 15 ||
        ((h[2] >> 2) & 3) == 3)
      return false;
    FrameHeader f;
    // The protection bit is inverted: 0 means that a CRC follows the header.
    f.crc = (h[1] & 1) == 0;
    f.bitrate = kBitrates[h[2] >> 4];
    f.rate = kRates[(h[2] >> 2) & 3];
    f.priv = h[2] & 1;
    f.mode = h[3] >> 6;
    f.copyright = (h[3] >> 3) & 1;
    f.original = (h[3] >> 2) & 1;
    frames.push_back(f);
    // The length in bytes, plus one if the padding bit is set. 192 kbit/s at 44100 Hz gives
    // 27648000 / 44100 = 626 or 627 bytes, at 48000 Hz exactly 576. There is no search for a sync,
    // so a wrong length fails at the next header.
    pos += 144 * f.bitrate * 1000 / f.rate + ((h[2] >> 1) & 1);
  }
  // A cut last frame or stray bytes at the end make this false. An empty file gives true with no
  // frames, so callers check for emptiness themselves.
  return pos == mp3.size();
}

// Goes through a WAV to learn the channel count, then through raw PCM to get the samples without a
// header. The result is interleaved, and both work files in `dir` are overwritten by a later call.
std::vector<std::int16_t> decode(const TempDir& dir, const std::string& mp3, int* channels) {
  runCommand("lame --quiet --decode " + mp3 + " " + dir.file("decoded.wav"));
  *channels = std::stoi(runCommand("soxi -c " + dir.file("decoded.wav")));
  runCommand("sox " + dir.file("decoded.wav") + " -t raw -e signed -b 16 " + dir.file("d.raw"));
  const std::string raw = readFile(dir.file("d.raw"));
  std::vector<std::int16_t> s(raw.size() / 2);
  std::memcpy(s.data(), raw.data(), s.size() * 2);
  return s;
}

// The best normalised correlation of the first channel over the lags an MP3 adds.
double bestCorrelation(const std::vector<std::int16_t>& in, const std::vector<std::int16_t>& out,
                       int channels) {
  // Frames, not values: both vectors are interleaved, so every index below is scaled by
  // `channels`.
  const std::size_t n = in.size() / channels;
  double best = 0;
  for (std::size_t lag = 0; lag <= 3000; ++lag) {
    // The whole input has to fit behind the lag. If the output is shorter than the input, this
    // stops at lag 0 and the result is 0.
    if ((lag + n) * channels > out.size()) break;
    double xy = 0, xx = 0, yy = 0;
    // Looking at every third frame cuts the work at each lag to a third.
    for (std::size_t i = 0; i < n; i += 3) {
      const double x = in[i * channels], y = out[(i + lag) * channels];
      xy += x * y;
      xx += x * x;
      yy += y * y;
    }
    // Dividing by both energies makes the measure independent of gain: an output at half volume
    // still scores 1. Silence would divide by zero and is left out, and a negative correlation
    // never replaces the initial 0.
    if (xx > 0 && yy > 0) best = std::max(best, xy / std::sqrt(xx * yy));
  }
  return best;
}

TEST(Wav2Mp3, SoxMadeFilesEncodeAndDecodeBack) {
  struct {
    const char* what;
    int rate, channels;
    const char* soxFormat; // the WAV's sample format
    int mode;              // 3 mono, 0 stereo
  } cases[] = {
      {"mono 44100", 44100, 1, "-b 16", 3},
      {"stereo 48000", 48000, 2, "-b 16", 0},
      {"stereo 32000", 32000, 2, "-b 16", 0},
      {"8-bit mono", 44100, 1, "-b 8 -e unsigned", 3},
      {"24-bit stereo (extensible)", 48000, 2, "-b 24", 0},
      {"32-bit mono", 32000, 1, "-b 32 -e signed", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh directory for each case, as the file names are the same every time.
    TempDir dir;
    // An odd length, so that the last chunk is short.
    const std::string pcm = soxRaw(dir, c.rate, c.channels, 1.2345);
    const std::string wav = dir.file("in.wav");
    // Rewraps the same signal in the case's sample format, so the 16-bit `pcm` remains the
    // reference for 8, 24 and 32-bit inputs too.
    runCommand("sox -r " + std::to_string(c.rate) + " -c " + std::to_string(c.channels) +
               " -b 16 -e signed -t raw " + dir.file("signal.raw") + " " + c.soxFormat + " " + wav);
    const Wav2Mp3Result r = convertWavToMp3(wav, dir.file("out.mp3"));
    ASSERT_EQ(r.status, Wav2Mp3Status::Ok) << wav2Mp3Message(r);
    const std::string mp3 = readFile(dir.file("out.mp3"));
    ASSERT_FALSE(mp3.empty());
    // No ID3 tag and no Info frame: frames only, all alike.
    std::vector<FrameHeader> frames;
    ASSERT_TRUE(readFrames(mp3, frames));
    EXPECT_EQ(mp3.find("Info"), std::string::npos);
    EXPECT_EQ(mp3.find("Xing"), std::string::npos);
    for (const FrameHeader& f : frames) {
      EXPECT_EQ(f.bitrate, 192);
      EXPECT_EQ(f.rate, c.rate);
      EXPECT_EQ(f.mode, c.mode);
      EXPECT_FALSE(f.crc || f.priv || f.copyright || f.original);
    }
    int channels = 0;
    const std::vector<std::int16_t> decoded = decode(dir, dir.file("out.mp3"), &channels);
    EXPECT_EQ(channels, c.channels);
    const std::size_t inFrames = pcm.size() / 2 / c.channels;
    const std::size_t outFrames = decoded.size() / c.channels;
    // lame --decode leaves out its decoder's own delay of 528 + 1 samples.
    EXPECT_EQ(outFrames, frames.size() * 1152u - 529);
    // The length within the encoder's delay and padding.
    EXPECT_GE(outFrames, inFrames);
    // At most 2880 extra frames, which keeps the true delay within the 3000 lags that
    // bestCorrelation may try.
    EXPECT_LE(outFrames, inFrames + 576 + 1152 + 1152);
    std::vector<std::int16_t> in(pcm.size() / 2);
    std::memcpy(in.data(), pcm.data(), in.size() * 2);
    // MP3 is lossy and shifts the signal, so the samples are compared by correlation and not for
    // equality.
    EXPECT_GT(bestCorrelation(in, decoded, c.channels), 0.9);
  }
}

// Encodes the same PCM by hand and expects identical bytes, which ties the converter to these
// settings, this chunk size and the final flush.
TEST(Wav2Mp3, OutputEndsWithTheEncodersFinalBytes) {
  using namespace quintex::bladeenc;
  TempDir dir;
  const std::string pcm = soxRaw(dir, 44100, 2, 0.5);
  const std::string wav =
      dir.write("in.wav", riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)) + chunk("data", pcm)));
  ASSERT_EQ(convertWavToMp3(wav, dir.file("out.mp3")).status, Wav2Mp3Status::Ok);

  // The same calls by hand: every chunk's bytes, then beDeinitStream's.
  BE_CONFIG config{};
  config.dwConfig = BE_CONFIG_MP3;
  config.format.mp3 = {44100, BE_MP3_MODE_STEREO, 192, 0, 0, 0, 0};
  std::uint32_t samples = 0, size = 0;
  HBE_STREAM h = 0;
  ASSERT_EQ(beInitStream(&config, &samples, &size, &h), BE_ERR_SUCCESSFUL);
  // 1152 frames of 2 channels. The count is in 16-bit values, and so is the `n` passed to
  // beEncodeChunk.
  EXPECT_EQ(samples, 2304u);
  // Sized by what beInitStream reported and reused for each chunk and for the flush, so its bytes
  // must be appended before the next call.
  std::vector<std::uint8_t> out(size);
  std::string expected;
  const auto* values = reinterpret_cast<const std::int16_t*>(pcm.data());
  const std::size_t total = pcm.size() / 2;
  // Half a second holds 44100 values: 19 full chunks make 43776, and the last one carries the
  // remaining 324.
  for (std::size_t done = 0; done < total;) {
    const std::uint32_t n =
        static_cast<std::uint32_t>(std::min<std::size_t>(samples, total - done));
    std::uint32_t produced = 0;
    ASSERT_EQ(beEncodeChunk(h, n, values + done, out.data(), &produced), BE_ERR_SUCCESSFUL);
    expected.append(reinterpret_cast<const char*>(out.data()), produced);
    done += n;
  }
  std::uint32_t last = 0;
  // Collects the bytes still held by the encoder. It has to come after the last chunk and before
  // the stream is closed, and the check below proves that it really yields some.
  ASSERT_EQ(beDeinitStream(h, out.data(), &last), BE_ERR_SUCCESSFUL);
  EXPECT_GT(last, 0u);
  expected.append(reinterpret_cast<const char*>(out.data()), last);
  EXPECT_EQ(beCloseStream(h), BE_ERR_SUCCESSFUL);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing two binary strings.
  EXPECT_TRUE(readFile(dir.file("out.mp3")) == expected);
}

TEST(Wav2Mp3, Failures) {
  TempDir dir;
  const std::string pcm(8000, '\0');
  const std::string good =
      dir.write("good.wav", riff(chunk("fmt ", fmtBody(1, 1, 44100, 16)) + chunk("data", pcm)));
  const std::string rate =
      dir.write("rate.wav", riff(chunk("fmt ", fmtBody(1, 1, 22050, 16)) + chunk("data", pcm)));
  // An output that already exists: its content must survive every failing conversion, which the
  // loop checks after each case.
  const std::string old = dir.write("old.mp3", "old");
  struct {
    std::string in, out;
    Wav2Mp3Status status;
    const char* message;
  } cases[] = {
      {dir.file("none.wav"), old, Wav2Mp3Status::InputNotOpened, "Unable to open the input file!"},
      {dir.path().string(), old, Wav2Mp3Status::InputNotOpened, "Unable to open the input file!"},
      {good, dir.file("no/folder/x.mp3"), Wav2Mp3Status::OutputNotCreated,
       "Unable to create the output file!"},
      {good, good, Wav2Mp3Status::SameFile, "The output file must not be the input file!"},
      {rate, old, Wav2Mp3Status::BadRate, "Unsuported sample rate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in + " " + c.out);
    const Wav2Mp3Result r = convertWavToMp3(c.in, c.out);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(wav2Mp3Message(r), c.message);
    EXPECT_EQ(readFile(old), "old");
  }
  // 44 is 12 for the RIFF header, 8 + 16 for the fmt chunk and 8 for the data header. The full
  // size shows that naming the input as output didn't truncate it.
  EXPECT_EQ(readFile(good).size(), 44 + pcm.size());
  // A cancel leaves no output.
  const Wav2Mp3Result r = convertWavToMp3(good, dir.file("cancel.mp3"),
                                          [](std::uint64_t, std::uint64_t) { return false; });
  EXPECT_EQ(r.status, Wav2Mp3Status::Cancelled);
  struct stat st {};
  // A non-zero result from stat means that the path doesn't exist.
  EXPECT_NE(::stat(dir.file("cancel.mp3").c_str(), &st), 0);
}

TEST(Wav2Mp3, CommandLine) {
  TempDir dir;
  runCommand("sox -n -r 44100 -c 1 -b 16 " + dir.file("a.wav") + " synth 0.2 sine 300");
  runCommand("sox -n -r 44100 -c 1 -e a-law " + dir.file("alaw.wav") + " synth 0.2 sine 300");
  runCommand("sox -n -r 22050 -c 1 -b 16 " + dir.file("slow.wav") + " synth 0.2 sine 300");
  // Starts at a value no case expects, so the checks depend on runCommand setting it.
  int status = -1;
  const std::string t = toolPath() + " wav2mp3 ";
  // With stderr merged into stdout, the empty string means that a successful run prints nothing at
  // all.
  EXPECT_EQ(runCommand(t + dir.file("a.wav") + " " + dir.file("a.mp3") + " 2>&1", &status), "");
  EXPECT_EQ(status, 0);
  std::vector<FrameHeader> frames;
  EXPECT_TRUE(readFrames(readFile(dir.file("a.mp3")), frames));
  EXPECT_FALSE(frames.empty());
  // Exit code 3 goes with an input that was opened but refused, 1 with one that couldn't be
  // opened. The a.mp3 row uses the output of the successful run above, so that run has to come
  // first.
  struct {
    const char* in;
    const char* message;
    int status;
  } cases[] = {
      {"alaw.wav", "Cannot handle compressed Wave file\n", 3},
      {"slow.wav", "Unsuported sample rate\n", 3},
      {"a.mp3", "This is not a valid Wave file\n", 3},
      {"none.wav", "Unable to open the input file!\n", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runCommand(t + dir.file(c.in) + " " + dir.file("x.mp3") + " 2>&1", &status),
              c.message);
    EXPECT_EQ(status, c.status) << c.in;
  }
  // With the output argument left out, the exit code is 2, distinct from both kinds of failure
  // above.
  runCommand(t + dir.file("a.wav") + " 2>/dev/null", &status);
  EXPECT_EQ(status, 2);
}

} // namespace
