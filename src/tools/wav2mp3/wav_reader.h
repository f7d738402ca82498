#pragma once
// The WAV layout the converter reads: the 12-byte RIFF header (not examined), a "fmt " chunk
// that must come first, then chunks skipped by their size and pad byte up to "data". Sample
// widths other than 16 bits are brought to 16-bit signed values here.
#include <cstddef>
#include <cstdint>
#include <span>

namespace quintex::tools {

// Sequential input: what is left of it, reads and skips that stop at its end.
class WavInput {
public:
  virtual ~WavInput() = default;
  virtual std::size_t read(void* buffer, std::size_t bytes) = 0;
  // Skips up to `bytes`; returns how many were skipped.
  virtual std::uint64_t skip(std::uint64_t bytes) = 0;
  virtual std::uint64_t remaining() const = 0;
};

class MemoryWavInput : public WavInput {
public:
  explicit MemoryWavInput(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t read(void* buffer, std::size_t bytes) override;
  std::uint64_t skip(std::uint64_t bytes) override;
  std::uint64_t remaining() const override { return bytes_.size() - pos_; }

private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

enum class WavStatus {
  Ok,
  NotWave,     // "This is not a valid Wave file": no "fmt " first, no "data" chunk
  Compressed,  // "Cannot handle compressed Wave file"
  BadRate,     // "Unsuported sample rate"
  Unsupported, // "Unsupported Wave format": a sample width or channel count not handled
};

struct WavFormat {
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t bitsPerSample = 0;
  // The audio bytes to encode: the "data" chunk's size, cut at the end of the input.
  std::uint64_t dataSize = 0;
};

// Walks the header up to the audio data; on Ok the input stands at the first audio byte.
WavStatus readWavHeader(WavInput& in, WavFormat& format);

// Bytes of one sample value of the given width (1 to 4).
inline std::size_t bytesPerSample(std::uint16_t bits) { return bits / 8u; }

// Converts whole sample values of `bits` (8 unsigned, 16, 24 or 32 signed) into 16-bit values;
// returns how many were written (a partial value at the end is dropped).
std::size_t convertTo16(std::span<const std::uint8_t> in, std::uint16_t bits, std::int16_t* out);

} // namespace quintex::tools
