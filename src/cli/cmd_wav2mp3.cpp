#include "cli/output.h"
#include "tools/wav2mp3/wav2mp3.h"

#include <cstdio>
#include <span>
#include <string>

namespace quintex::cli {

// quintex-tool wav2mp3 WAV MP3: the dialog's MP3. A WAV of a kind the converter does not take
// exits 3, any other failure 1.
int runWav2Mp3(std::span<char*> args) {
  if (args.size() != 2) {
    std::fputs("usage: quintex-tool wav2mp3 WAV MP3\n", stderr);
    return kUsage;
  }
  const tools::Wav2Mp3Result r = tools::convertWavToMp3(args[0], args[1]);
  if (r.status == tools::Wav2Mp3Status::Ok) return kOk;
  std::fprintf(stderr, "%s\n", tools::wav2Mp3Message(r).c_str());
  return tools::isWavKindProblem(r.status) ? kUnsupportedInput : kFailed;
}

} // namespace quintex::cli
