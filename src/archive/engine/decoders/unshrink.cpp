// Shrink (ZIP method 1, PKWARE APPNOTE 5.1): dynamic LZW, codes read least significant bit
// first from 9 bits up, code 256 followed by a control code (1 widen, 2 partial clear). The
// table has 8192 entries; 257 and up are handed out from the free entries in ascending order.
#include <memory>
#include <vector>

#include "archive/engine/decoders/bit_input.h"
#include "archive/engine/errors.h"

namespace quintex::archive {

namespace {

constexpr int kTableSize = 8192;
constexpr int kMaxDepth = 8192;

struct ShrinkTable {
  // A freed entry keeps its prefix and suffix: the previous code may still name its string.
  std::uint16_t prefix[kTableSize];
  std::uint8_t suffix[kTableSize];
  bool used[kTableSize];
  std::uint8_t stack[kMaxDepth];
};

} // namespace

void Unshrink(Source& source, Sink& out, const DecodeParams&) {
  auto t = std::make_unique<ShrinkTable>();
  for (int i = 0; i < 256; ++i) {
    t->prefix[i] = 0;
    t->suffix[i] = std::uint8_t(i);
    t->used[i] = true;
  }
  for (int i = 256; i < kTableSize; ++i) {
    t->prefix[i] = 0;
    t->suffix[i] = 0;
    t->used[i] = false;
  }
  int nextFree = 257;
  auto advanceFree = [&] {
    while (nextFree < kTableSize && t->used[nextFree]) ++nextFree;
  };

  BitInput in(source);
  int width = 9;
  try {
    if (!in.has(width)) throw MemberError{E_BADBLOCK};
    int prev = int(in.get(width));
    if (prev > 255) throw MemberError{E_BADBLOCK};
    out.putByte(std::uint8_t(prev));
    std::uint8_t prevFirst = std::uint8_t(prev);

    // Unwinds a code's string onto the stack; returns its length (the string starts at the top).
    auto unwind = [&](int code, int depth) -> int {
      while (code > 255) {
        if (depth >= kMaxDepth) throw MemberError{E_STACKOVERFLOW};
        t->stack[kMaxDepth - 1 - depth++] = t->suffix[code];
        code = t->prefix[code];
      }
      if (depth >= kMaxDepth) throw MemberError{E_STACKOVERFLOW};
      t->stack[kMaxDepth - 1 - depth++] = std::uint8_t(code);
      return depth;
    };

    while (in.has(width)) {
      if (in.cancelled()) throw MemberError{0};
      const int code = int(in.get(width));
      if (code == 256) {
        if (!in.has(width)) break;
        const int ctrl = int(in.get(width));
        if (ctrl == 1) {
          if (width >= 24) throw MemberError{E_BADBLOCK};
          ++width;
        } else if (ctrl == 2) {
          // Partial clear: free every entry that no entry uses as prefix, judged on the table
          // as it was before this clear.
          std::vector<bool> isPrefix(kTableSize, false);
          for (int i = 257; i < kTableSize; ++i)
            if (t->used[i]) isPrefix[t->prefix[i]] = true;
          for (int i = 257; i < kTableSize; ++i)
            if (!isPrefix[i]) t->used[i] = false;
          nextFree = 257;
          advanceFree();
        } else {
          throw MemberError{E_BADBLOCK};
        }
        continue;
      }
      if (code >= kTableSize) throw MemberError{E_BADBLOCK};
      int len;
      std::uint8_t first;
      if (code > 256 && !t->used[code]) {
        // Not yet defined: the previous string followed by its own first byte.
        t->stack[kMaxDepth - 1] = prevFirst;
        len = unwind(prev, 1);
        first = prevFirst;
      } else {
        len = unwind(code, 0);
        first = t->stack[kMaxDepth - len];
      }
      out.put(t->stack + kMaxDepth - len, std::size_t(len));
      if (nextFree < kTableSize) {
        t->prefix[nextFree] = std::uint16_t(prev);
        t->suffix[nextFree] = first;
        t->used[nextFree] = true;
        advanceFree();
      }
      prev = code;
      prevFirst = first;
    }
  } catch (const MemberError&) {
    out.flush();
    throw;
  }
  out.flush();
}

} // namespace quintex::archive
