#pragma once
// Deflate over a bit reader the caller keeps: formats whose Deflate data is followed by more
// of their own records (gzip's trailer and next member) read on from where the last block
// ended, after aligning to a byte.
#include <cstdint>

#include "archive/engine/decoders/bit_input.h"
#include "archive/engine/decoders/stage.h"

namespace quintex::archive {

// Decodes one Deflate stream (32 KiB window) to its last block; returns the bytes written.
// Damaged data ends it with MemberError{0}, what was decoded being written.
std::uint64_t inflateStream(BitInput& in, Sink& out);

} // namespace quintex::archive
