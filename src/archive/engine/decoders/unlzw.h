#pragma once
// The Unix compress format (1F 9D): LZW with codes of 9 up to 16 bits, read least significant
// bit first. The third byte holds the largest width (low 5 bits) and, in bit 7, block mode, in
// which code 256 clears the table. Codes come in groups of eight of one width: when the width
// grows, or the table is cleared, the rest of the current group is padding and is passed over.
#include "archive/engine/decoders/stage.h"

namespace quintex::archive {

// Decodes a whole .Z file from its first byte; 0 when the stream decoded to its end, else
// 25139 (bits 5 or 6 of the third byte set, a width above 16 or below 9, a short header) or
// 25140 (a first code above 255, a code beyond the table).
int unlzw(Source& in, Sink& out);

// The decoder stage: an error ends the member quietly (MemberError{0}).
void UnLzw(Source& in, Sink& out, const DecodeParams& params);

} // namespace quintex::archive
