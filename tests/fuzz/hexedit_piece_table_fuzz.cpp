// Edit sequences decoded from the input, applied to the piece table and to a plain vector; any
// difference in content, size or undo/redo availability aborts.
#include "viewers/hexedit/piece_table.h"

#include <cstdlib>
#include <vector>

using quintex::hexedit::MemoryByteSource;
using quintex::hexedit::PieceTable;
using Bytes = std::vector<std::uint8_t>;

namespace {

struct Input {
  const std::uint8_t* p;
  std::size_t n;
  std::uint8_t byte() { return n ? (--n, *p++) : 0; }
  std::uint16_t word() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
};

void check(bool ok) {
  if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  Bytes original(in.word() % 2048);
  for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<std::uint8_t>(i * 7);
  PieceTable table(std::make_shared<MemoryByteSource>(original));
  std::vector<Bytes> states{original};
  std::size_t current = 0;

  while (in.n > 0) {
    const std::uint8_t op = in.byte() % 6;
    const Bytes& cur = states[current];
    const std::uint64_t off = in.word() % (cur.size() + 2); // sometimes one past the end
    const std::size_t len = in.byte() % 64;
    Bytes bytes(len ? len : 1);
    for (auto& b : bytes) b = in.byte();
    Bytes next = cur;
    bool changed = false;
    switch (op) {
    case 0:
      check(table.insert(off, bytes.data(), bytes.size()) == (off <= cur.size()));
      if (off <= cur.size()) {
        next.insert(next.begin() + static_cast<std::ptrdiff_t>(off), bytes.begin(), bytes.end());
        changed = true;
      }
      break;
    case 1:
      check(table.erase(off, len) == (off <= cur.size()));
      if (off <= cur.size() && len > 0 && off < cur.size()) {
        const std::size_t n = std::min<std::size_t>(len, cur.size() - off);
        next.erase(next.begin() + static_cast<std::ptrdiff_t>(off),
                   next.begin() + static_cast<std::ptrdiff_t>(off + n));
        changed = true;
      }
      break;
    case 2:
      check(table.overwrite(off, bytes.data(), bytes.size()) == (off <= cur.size()));
      if (off <= cur.size()) {
        if (next.size() < off + bytes.size()) next.resize(off + bytes.size());
        std::copy(bytes.begin(), bytes.end(), next.begin() + static_cast<std::ptrdiff_t>(off));
        changed = true;
      }
      break;
    case 3:
      check(table.canUndo() == (current > 0));
      if (table.undo()) --current;
      break;
    case 4:
      check(table.canRedo() == (current + 1 < states.size()));
      if (table.redo()) ++current;
      break;
    default: {
      // A read at an arbitrary place, checked against the model.
      Bytes got(len, 0xCC);
      const std::size_t n = table.read(off, got.data(), len);
      const std::size_t want = off >= cur.size() ? 0 : std::min<std::size_t>(len, cur.size() - off);
      check(n == want);
      for (std::size_t i = 0; i < n; ++i) check(got[i] == cur[off + i]);
    }
    }
    if (changed) {
      states.resize(current + 1);
      states.push_back(std::move(next));
      ++current;
    }
    check(table.size() == states[current].size());
  }
  Bytes all(table.size());
  check(table.read(0, all.data(), all.size()) == all.size());
  check(all == states[current]);
  return 0;
}
