#pragma once
// GIF's variable-width LZW: codes of 3 to 12 bits packed least significant bit first, a clear
// and an end code after the literals, a table of 4096 entries.
#include <cstddef>
#include <cstdint>
#include <span>

namespace quintex::picture::gif {

enum class LzwEnd { EndCode, OutOfData };

// Decodes the codes of `data` (the frame's sub-blocks joined) into out[0, outSize); pixels past
// outSize are dropped. `minCodeSize` is 0 to 11. Throws GifError with "Circular decoder table
// entry" for a code past the next free entry. *written receives the pixels stored.
LzwEnd decodeLzw(int minCodeSize, std::span<const std::uint8_t> data, std::uint8_t* out,
                 std::size_t outSize, std::size_t* written = nullptr);

} // namespace quintex::picture::gif
