#pragma once
// WAV to MP3: the header walk, then the audio in chunks of the size the encoder asks for,
// through the BladeEnc-style encoder at 192 kbit/s CBR (mono for one channel, else stereo).
#include <cstdint>
#include <functional>
#include <string>

namespace quintex::tools {

enum class Wav2Mp3Status {
  Ok,
  NotWave,          // "This is not a valid Wave file"
  Compressed,       // "Cannot handle compressed Wave file"
  BadRate,          // "Unsuported sample rate"
  Unsupported,      // "Unsupported Wave format"
  InputNotOpened,   // "Unable to open the input file!"
  OutputNotCreated, // "Unable to create the output file!"
  SameFile,         // "The output file must not be the input file!"
  EncoderFailed,    // "Cannot perform compression"
  WriteFailed,      // the output could not be written; `detail` says why
  Cancelled,        // no output
};

struct Wav2Mp3Result {
  Wav2Mp3Status status = Wav2Mp3Status::Ok;
  std::string detail;
};

std::string wav2Mp3Message(const Wav2Mp3Result& result);
// True for the statuses that are about the kind of WAV rather than the conversion itself.
bool isWavKindProblem(Wav2Mp3Status status);

// Called after each chunk with the audio bytes done and in all; false cancels.
using Wav2Mp3Progress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Converts `wavPath` into `mp3Path`. The MP3 is written to a temporary file beside the target
// and put in place at the end (also after an encoder failure, with what was encoded, as the
// tool always left it); a cancel or an unreadable WAV leaves no output.
Wav2Mp3Result convertWavToMp3(const std::string& wavPath, const std::string& mp3Path,
                              const Wav2Mp3Progress& progress = {});

} // namespace quintex::tools
