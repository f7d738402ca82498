/*
 * Converts a WAV file to MP3 one encoder chunk at a time. convertWavToMp3 reads the header through
 * FileWavInput, opens the encoder and only then creates the output, so a rejected WAV never
 * reaches the writer. The same input object then delivers the audio from where readWavHeader left
 * it. Outcomes come back as a status, which wav2Mp3Message turns into text for the user.
 */
#include "tools/wav2mp3/wav2mp3.h"

#include "platform/safe_file.h"
#include "tools/wav2mp3/blade_enc.h"
#include "tools/wav2mp3/wav_reader.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace quintex::tools {
namespace {

// Reads from a FILE that it does not own or close. left_ counts the bytes from the current
// position to the end, using the size taken at construction, so the object must be created while
// the file still stands at its start.
class FileWavInput : public WavInput {
public:
  explicit FileWavInput(std::FILE* f) : f_(f) {
    struct stat st {};
    if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode))
      left_ = static_cast<std::uint64_t>(st.st_size);
  }
  std::size_t read(void* buffer, std::size_t bytes) override {
    const std::size_t n = std::fread(buffer, 1, bytes, f_);
    // The inner min keeps left_ from wrapping below zero if the file has grown since its size was
    // taken.
    left_ -= std::min<std::uint64_t>(left_, n);
    return n;
  }
  std::uint64_t skip(std::uint64_t bytes) override {
    // Clamped because seeking past the end of a file succeeds; the short count is how
    // readWavHeader notices a chunk that claims more bytes than the file has.
    const std::uint64_t n = std::min(bytes, left_);
    if (n && ::fseeko(f_, static_cast<off_t>(n), SEEK_CUR) != 0) return 0;
    left_ -= n;
    return n;
  }
  std::uint64_t remaining() const override { return left_; }

private:
  std::FILE* f_;
  std::uint64_t left_ = 0;
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Compares device and inode, so links and different spellings of one path are recognised. An
// output that does not exist yet fails stat and counts as a different file.
bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Closes the encoder stream on every way out of convertWavToMp3, including the early returns and
// exceptions.
struct StreamCloser {
  bladeenc::HBE_STREAM h;
  ~StreamCloser() { bladeenc::beCloseStream(h); }
};

} // namespace

std::string wav2Mp3Message(const Wav2Mp3Result& result) {
  switch (result.status) {
  case Wav2Mp3Status::NotWave:
    return "This is not a valid Wave file";
  case Wav2Mp3Status::Compressed:
    return "Cannot handle compressed Wave file";
  case Wav2Mp3Status::BadRate:
    return "Unsuported sample rate";
  case Wav2Mp3Status::Unsupported:
    return "Unsupported Wave format";
  case Wav2Mp3Status::InputNotOpened:
    return "Unable to open the input file!";
  case Wav2Mp3Status::OutputNotCreated:
    return "Unable to create the output file!";
  case Wav2Mp3Status::SameFile:
    return "The output file must not be the input file!";
  case Wav2Mp3Status::EncoderFailed:
    return "Cannot perform compression";
  case Wav2Mp3Status::WriteFailed:
    return result.detail;
  case Wav2Mp3Status::Ok:
  case Wav2Mp3Status::Cancelled:
    break;
  }
  return {};
}

bool isWavKindProblem(Wav2Mp3Status status) {
  return status == Wav2Mp3Status::NotWave || status == Wav2Mp3Status::Compressed ||
         status == Wav2Mp3Status::BadRate || status == Wav2Mp3Status::Unsupported;
}

Wav2Mp3Result convertWavToMp3(const std::string& wavPath, const std::string& mp3Path,
                              const Wav2Mp3Progress& progress) {
  using namespace bladeenc;
  // Checked before anything is opened, because putting the output in place would replace the
  // source recording.
  if (sameFile(wavPath, mp3Path)) return {Wav2Mp3Status::SameFile, {}};
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(wavPath.c_str(), "rb"));
  struct stat st {};
  // Opening a directory for reading can succeed on POSIX systems, hence the separate check of the
  // file type.
  if (!file || ::fstat(::fileno(file.get()), &st) != 0 || S_ISDIR(st.st_mode))
    return {Wav2Mp3Status::InputNotOpened, {}};
  FileWavInput in(file.get());
  WavFormat format;
  switch (readWavHeader(in, format)) {
  case WavStatus::Ok:
    break;
  case WavStatus::NotWave:
    return {Wav2Mp3Status::NotWave, {}};
  case WavStatus::Compressed:
    return {Wav2Mp3Status::Compressed, {}};
  case WavStatus::BadRate:
    return {Wav2Mp3Status::BadRate, {}};
  case WavStatus::Unsupported:
    return {Wav2Mp3Status::Unsupported, {}};
  }

  BE_CONFIG config{};
  config.dwConfig = BE_CONFIG_MP3;
  config.format.mp3.dwSampleRate = format.sampleRate;
  // readWavHeader accepts only one or two channels, so whatever is not mono here is stereo.
  config.format.mp3.byMode = format.channels == 1 ? BE_MP3_MODE_MONO : BE_MP3_MODE_STEREO;
  config.format.mp3.wBitrate = 192;
  std::uint32_t samples = 0, bufferSize = 0;
  HBE_STREAM stream = 0;
  if (beInitStream(&config, &samples, &bufferSize, &stream) != BE_ERR_SUCCESSFUL)
    return {Wav2Mp3Status::EncoderFailed, {}};
  StreamCloser closer{stream};

  std::unique_ptr<SafeFileWriter> out;
  try {
    out = std::make_unique<SafeFileWriter>(mp3Path);
  } catch (const FileWriteError&) {
    return {Wav2Mp3Status::OutputNotCreated, {}};
  }

  // raw holds one encoder chunk in the source's sample width and pcm the same number of 16-bit
  // values. For 24-bit stereo that is 2304 values, so 6912 bytes of raw.
  const std::size_t width = bytesPerSample(format.bitsPerSample);
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(samples) * width);
  std::vector<std::int16_t> pcm(samples);
  std::vector<std::uint8_t> mp3(bufferSize);
  Wav2Mp3Result result;
  try {
    std::uint64_t done = 0;
    while (done < format.dataSize) {
      // Stops at the end of the audio data, so that chunks stored after it are not encoded as
      // sound. raw's size is a multiple of the sample width, so each full read ends on a whole
      // value and the next one starts aligned.
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(raw.size(), format.dataSize - done));
      const std::size_t got = in.read(raw.data(), want);
      if (got == 0) break; // the file ended early after all
      done += got;
      const std::size_t count =
          convertTo16(std::span(raw.data(), got), format.bitsPerSample, pcm.data());
      std::uint32_t produced = 0;
      if (beEncodeChunk(stream, static_cast<std::uint32_t>(count), pcm.data(), mp3.data(),
                        &produced) != BE_ERR_SUCCESSFUL) {
        // Leaves the loop instead of returning, so that commit() below still keeps the frames
        // encoded so far.
        result = {Wav2Mp3Status::EncoderFailed, {}};
        break;
      }
      out->write(std::string_view(reinterpret_cast<const char*>(mp3.data()), produced));
      // Returning without commit() is what makes a cancel leave no output. This holds for the last
      // chunk too: a false there still discards the whole conversion.
      if (progress && !progress(done, format.dataSize)) return {Wav2Mp3Status::Cancelled, {}};
    }
    if (result.status == Wav2Mp3Status::Ok) {
      std::uint32_t produced = 0;
      // LAME holds back some audio between calls; without this flush the end of the recording
      // would be missing. It is skipped after an encoder failure.
      if (beDeinitStream(stream, mp3.data(), &produced) != BE_ERR_SUCCESSFUL)
        result = {Wav2Mp3Status::EncoderFailed, {}};
      else
        out->write(std::string_view(reinterpret_cast<const char*>(mp3.data()), produced));
    }
    // Inside the try so that a FileWriteError raised here is also reported as WriteFailed.
    out->commit();
  } catch (const FileWriteError& e) {
    return {Wav2Mp3Status::WriteFailed, e.what()};
  }
  return result;
}

} // namespace quintex::tools
