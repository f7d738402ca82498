/*
 * Parses the header of a PCM WAV and brings its samples to 16 bits. readWavHeader only moves
 * forward through a WavInput, so it works alike on memory and on files; the caller then reads the
 * audio from the same object and passes it to convertTo16. MemoryWavInput keeps pos_ within its
 * span, so the remaining size cannot wrap.
 */
#include "tools/wav2mp3/wav_reader.h"

#include "platform/byte_view.h"

#include <algorithm>
#include <cstring>

namespace quintex::tools {
namespace {

constexpr std::uint16_t kPcm = 1;
// Marks the extensible form, in which the actual format is named by a GUID in the chunk's
// extension.
constexpr std::uint16_t kExtensible = 0xFFFE;
// KSDATAFORMAT_SUBTYPE_PCM after its first two bytes (the format tag 1).
constexpr std::uint8_t kPcmGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                           0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

} // namespace

std::size_t MemoryWavInput::read(void* buffer, std::size_t bytes) {
  const std::size_t n = std::min<std::size_t>(bytes, bytes_.size() - pos_);
  // An empty span may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (n) std::memcpy(buffer, bytes_.data() + pos_, n);
  pos_ += n;
  return n;
}

std::uint64_t MemoryWavInput::skip(std::uint64_t bytes) {
  const std::uint64_t n = std::min<std::uint64_t>(bytes, bytes_.size() - pos_);
  pos_ += static_cast<std::size_t>(n);
  return n;
}

WavStatus readWavHeader(WavInput& in, WavFormat& format) {
  std::uint8_t riff[12];
  // The 8-byte chunk header and the 16 basic format bytes: the tag is at offset 8, channels at 10,
  // rate at 12 and bits at 22.
  std::uint8_t head[24];
  if (in.read(riff, sizeof riff) != sizeof riff || in.read(head, sizeof head) != sizeof head)
    return WavStatus::NotWave;
  if (std::memcmp(head, "fmt ", 4) != 0) return WavStatus::NotWave;
  const std::uint32_t fmtSize = le32(head + 4);
  if (fmtSize < 16) // the fields read above would belong to the next chunk
    return WavStatus::NotWave;
  std::uint16_t tag = le16(head + 8);
  format.channels = le16(head + 10);
  format.sampleRate = le32(head + 12);
  format.bitsPerSample = le16(head + 22);

  // The format chunk's extension: read when it may name PCM as an extensible sub-format.
  std::uint64_t extra = static_cast<std::uint64_t>(fmtSize - 16) + (fmtSize & 1u);
  // Size 40 is the 16 basic bytes plus the 24 read here, which leaves extra at 0. A plain chunk of
  // size 18 skips this and leaves 2 bytes for the skip below.
  if (tag == kExtensible && fmtSize >= 40) {
    std::uint8_t ext[24];
    if (in.read(ext, sizeof ext) != sizeof ext) return WavStatus::NotWave;
    extra -= sizeof ext;
    // The GUID starts at offset 8 of the extension, after its size, valid bits and channel mask;
    // its first two bytes carry the format tag.
    if (le16(ext + 8) == kPcm && std::memcmp(ext + 10, kPcmGuidTail, sizeof kPcmGuidTail) == 0)
      tag = kPcm;
  }
  // The first failing check decides the message: a 12-bit PCM file at 22050 Hz is reported as
  // BadRate, not Unsupported.
  if (tag != kPcm) return WavStatus::Compressed;
  const std::uint32_t rate = format.sampleRate;
  if (rate != 32000 && rate != 44100 && rate != 48000) return WavStatus::BadRate;
  const std::uint16_t bits = format.bitsPerSample;
  if (format.channels < 1 || format.channels > 2 ||
      (bits != 8 && bits != 16 && bits != 24 && bits != 32))
    return WavStatus::Unsupported;
  if (in.skip(extra) != extra) return WavStatus::NotWave;

  // Each round consumes at least the 8 header bytes, so the loop ends at "data" or at the end of
  // the input.
  for (;;) {
    std::uint8_t chunk[8];
    if (in.read(chunk, sizeof chunk) != sizeof chunk) return WavStatus::NotWave;
    const std::uint64_t size = le32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0) {
      format.dataSize = std::min(size, in.remaining());
      return WavStatus::Ok;
    }
    // Chunks are padded to even length, so a size of 27 skips 28 bytes. The 64-bit sum keeps a
    // size of 0xFFFFFFFF from wrapping to 0.
    const std::uint64_t skip = size + (size & 1u);
    if (in.skip(skip) != skip) return WavStatus::NotWave;
  }
}

std::size_t convertTo16(std::span<const std::uint8_t> in, std::uint16_t bits, std::int16_t* out) {
  const std::size_t width = bytesPerSample(bits);
  // Widths below 8 bits give a width of 0, which must not be divided by. The caller provides room
  // in out for count values.
  const std::size_t count = width ? in.size() / width : 0;
  const std::uint8_t* p = in.data();
  switch (bits) {
  case 8: // unsigned, 128 is silence
    // 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::int16_t>((p[i] - 128) * 256);
    break;
  case 16:
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::int16_t>(le16(p + 2 * i));
    break;
  case 24: // the two most significant bytes
    // Samples are little-endian, so skipping the first byte drops the lowest bits: 56 34 12
    // becomes 0x1234, without rounding.
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::int16_t>(le16(p + 3 * i + 1));
    break;
  case 32:
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::int16_t>(le16(p + 4 * i + 2));
    break;
  default:
    return 0;
  }
  return count;
}

} // namespace quintex::tools
