/*
 * Puts a LAME encoder behind an opaque integer handle, which is the address of a heap-allocated
 * Stream. beInitStream configures LAME and reports the chunk and buffer sizes, beEncodeChunk takes
 * the audio piece by piece, beDeinitStream flushes what LAME still holds, and beCloseStream frees
 * everything. Only a zero handle is detected, so a handle must not be used after beCloseStream.
 */
#include "tools/wav2mp3/blade_enc.h"

#include <lame/lame.h>

namespace quintex::bladeenc {
namespace {

struct Stream {
  lame_global_flags* gf = nullptr;
  int channels = 2;
  // Passed to LAME as the output capacity on each call, so the caller's buffer must really be this
  // large.
  std::uint32_t bufferSize = 0;
};

Stream* streamOf(HBE_STREAM h) { return reinterpret_cast<Stream*>(h); }

} // namespace

BE_ERR beInitStream(const BE_CONFIG* config, std::uint32_t* dwSamples, std::uint32_t* dwBufferSize,
                    HBE_STREAM* stream) {
  if (!config || !dwSamples || !dwBufferSize || !stream) return BE_ERR_INVALID_FORMAT_PARAMETERS;
  if (config->dwConfig != BE_CONFIG_MP3) return BE_ERR_INVALID_FORMAT;
  const auto& mp3 = config->format.mp3;
  const std::uint32_t rate = mp3.dwSampleRate;
  if (rate != 32000 && rate != 44100 && rate != 48000) return BE_ERR_INVALID_FORMAT_PARAMETERS;
  // byMode is unsigned, so this one bound keeps the index into kModes within 0 to 3.
  if (mp3.byMode > BE_MP3_MODE_MONO) return BE_ERR_INVALID_FORMAT_PARAMETERS;

  auto* s = new Stream;
  s->gf = lame_init();
  if (!s->gf) {
    delete s;
    return BE_ERR_NO_MORE_HANDLES;
  }
  s->channels = mp3.byMode == BE_MP3_MODE_MONO ? 1 : 2;
  // Indexed by byMode, so the order must follow the BE_MP3_MODE_* values.
  static constexpr MPEG_mode kModes[] = {STEREO, JOINT_STEREO, DUAL_CHANNEL, MONO};
  lame_global_flags* gf = s->gf;
  lame_set_num_channels(gf, s->channels);
  lame_set_in_samplerate(gf, static_cast<int>(rate));
  // Fixed to the input rate, since LAME may otherwise choose a lower output rate and resample.
  lame_set_out_samplerate(gf, static_cast<int>(rate));
  lame_set_mode(gf, kModes[mp3.byMode]);
  lame_set_VBR(gf, vbr_off);
  lame_set_brate(gf, mp3.wBitrate);
  lame_set_extension(gf, mp3.bPrivate ? 1 : 0);
  lame_set_error_protection(gf, mp3.bCRC ? 1 : 0);
  lame_set_copyright(gf, mp3.bCopyright ? 1 : 0);
  lame_set_original(gf, mp3.bOriginal ? 1 : 0);
  // A plain stream of frames: no Xing/Info frame and no tags.
  lame_set_bWriteVbrTag(gf, 0);
  lame_set_write_id3tag_automatic(gf, 0);
  // Must follow all the setters and precede lame_get_framesize, which depends on the settled
  // parameters.
  if (lame_init_params(gf) < 0) {
    lame_close(gf);
    delete s;
    return BE_ERR_INVALID_FORMAT_PARAMETERS;
  }
  // At the three accepted rates a frame has 1152 samples per channel: stereo asks for 2304 values
  // per chunk, mono for 1152, and the buffer is 1152 * 5 / 4 + 7200 = 8640 bytes.
  const std::uint32_t perChannel = static_cast<std::uint32_t>(lame_get_framesize(gf));
  *dwSamples = perChannel * static_cast<std::uint32_t>(s->channels);
  // LAME's documented worst case for one call: 1.25 x samples per channel + 7200.
  s->bufferSize = perChannel * 5 / 4 + 7200;
  *dwBufferSize = s->bufferSize;
  *stream = reinterpret_cast<HBE_STREAM>(s);
  return BE_ERR_SUCCESSFUL;
}

BE_ERR beEncodeChunk(HBE_STREAM stream, std::uint32_t nSamples, const std::int16_t* samples,
                     std::uint8_t* output, std::uint32_t* outputBytes) {
  Stream* s = streamOf(stream);
  if (!s || !outputBytes || !output || (nSamples > 0 && !samples)) return BE_ERR_INVALID_HANDLE;
  int n;
  // LAME reads its input without changing it, whatever its signature says.
  auto* pcm = const_cast<short*>(reinterpret_cast<const short*>(samples));
  // LAME counts samples per channel, so 2304 interleaved values are passed as 1152. nSamples
  // should not exceed the dwSamples from beInitStream, because bufferSize was worked out for that
  // amount.
  if (s->channels == 2)
    n = lame_encode_buffer_interleaved(s->gf, pcm, static_cast<int>(nSamples / 2), output,
                                       static_cast<int>(s->bufferSize));
  else
    n = lame_encode_buffer(s->gf, pcm, pcm, static_cast<int>(nSamples), output,
                           static_cast<int>(s->bufferSize));
  if (n < 0) {
    *outputBytes = 0;
    return n == -1 ? BE_ERR_BUFFER_TOO_SMALL : BE_ERR_INVALID_FORMAT;
  }
  *outputBytes = static_cast<std::uint32_t>(n);
  return BE_ERR_SUCCESSFUL;
}

BE_ERR beDeinitStream(HBE_STREAM stream, std::uint8_t* output, std::uint32_t* outputBytes) {
  Stream* s = streamOf(stream);
  if (!s || !output || !outputBytes) return BE_ERR_INVALID_HANDLE;
  // Flushing frees nothing; the stream still has to go through beCloseStream.
  const int n = lame_encode_flush(s->gf, output, static_cast<int>(s->bufferSize));
  if (n < 0) {
    *outputBytes = 0;
    return BE_ERR_BUFFER_TOO_SMALL;
  }
  *outputBytes = static_cast<std::uint32_t>(n);
  return BE_ERR_SUCCESSFUL;
}

BE_ERR beCloseStream(HBE_STREAM stream) {
  Stream* s = streamOf(stream);
  if (!s) return BE_ERR_INVALID_HANDLE;
  lame_close(s->gf);
  delete s;
  return BE_ERR_SUCCESSFUL;
}

} // namespace quintex::bladeenc
