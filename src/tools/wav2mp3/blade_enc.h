#pragma once
// An MP3 encoder behind the four calls of the BladeEnc DLL encoder interface, over LAME. Every
// call returns BE_ERR_SUCCESSFUL (0) on success.
#include <cstdint>

namespace quintex::bladeenc {

using BE_ERR = std::uint32_t;
using HBE_STREAM = std::uintptr_t;

inline constexpr BE_ERR BE_ERR_SUCCESSFUL = 0;
inline constexpr BE_ERR BE_ERR_INVALID_FORMAT = 1;
inline constexpr BE_ERR BE_ERR_INVALID_FORMAT_PARAMETERS = 2;
inline constexpr BE_ERR BE_ERR_NO_MORE_HANDLES = 3;
inline constexpr BE_ERR BE_ERR_INVALID_HANDLE = 4;
inline constexpr BE_ERR BE_ERR_BUFFER_TOO_SMALL = 5;

inline constexpr std::uint32_t BE_CONFIG_MP3 = 0;

inline constexpr std::uint8_t BE_MP3_MODE_STEREO = 0;
inline constexpr std::uint8_t BE_MP3_MODE_JSTEREO = 1;
inline constexpr std::uint8_t BE_MP3_MODE_DUALCHANNEL = 2;
inline constexpr std::uint8_t BE_MP3_MODE_MONO = 3;

// The configuration record, MP3 form, packed as the interface lays it out (32-bit BOOLs).
#pragma pack(push, 1)
struct BE_CONFIG {
  std::uint32_t dwConfig;
  union {
    struct {
      std::uint32_t dwSampleRate; // 32000, 44100 or 48000
      std::uint8_t byMode;        // BE_MP3_MODE_*
      std::uint16_t wBitrate;     // kbit/s
      std::int32_t bPrivate;
      std::int32_t bCRC;
      std::int32_t bCopyright;
      std::int32_t bOriginal;
    } mp3;
  } format;
};
#pragma pack(pop)

// Starts a stream: *dwSamples is the number of 16-bit values to pass per chunk (interleaved for
// stereo), *dwBufferSize the size the output buffer of every call needs.
BE_ERR beInitStream(const BE_CONFIG* config, std::uint32_t* dwSamples, std::uint32_t* dwBufferSize,
                    HBE_STREAM* stream);
// Encodes nSamples 16-bit values; *outputBytes receives the MP3 bytes written to `output`.
BE_ERR beEncodeChunk(HBE_STREAM stream, std::uint32_t nSamples, const std::int16_t* samples,
                     std::uint8_t* output, std::uint32_t* outputBytes);
// Flushes the encoder: the last frames into `output`.
BE_ERR beDeinitStream(HBE_STREAM stream, std::uint8_t* output, std::uint32_t* outputBytes);
BE_ERR beCloseStream(HBE_STREAM stream);

} // namespace quintex::bladeenc
