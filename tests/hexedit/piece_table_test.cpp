// The piece table against a plain vector on random edit sequences, including undo, redo and
// the modified state.
#include "support/temp_dir.h"
#include "viewers/hexedit/piece_table.h"

#include <gtest/gtest.h>
#include <random>

using namespace quintex::hexedit;
using quintex::test::TempDir;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes contentOf(PieceTable& t) {
  Bytes b(t.size());
  EXPECT_EQ(t.read(0, b.data(), b.size()), b.size());
  return b;
}

// The reference: every state kept whole, with the position of the saved one.
struct Model {
  std::vector<Bytes> states;
  std::size_t current = 0;
  std::ptrdiff_t saved = 0; // -1: the saved state was dropped by a new edit after undo
  void push(Bytes b) {
    states.resize(current + 1);
    if (saved > static_cast<std::ptrdiff_t>(current)) saved = -1;
    states.push_back(std::move(b));
    ++current;
  }
};

class HexPieceTableModel : public ::testing::TestWithParam<unsigned> {};

TEST_P(HexPieceTableModel, RandomEditsUndoRedoMatchTheModel) {
  const unsigned seed = GetParam();
  std::mt19937 rng(seed);
  TempDir dir;
  Bytes original(3000);
  for (auto& b : original) b = static_cast<std::uint8_t>(rng());
  const std::string path = dir.write("o.bin", std::string(original.begin(), original.end()));
  PieceTable table(std::make_shared<FileByteSource>(path, 256, 2));
  Model model;
  model.states.push_back(original);

  for (int step = 0; step < 1500; ++step) {
    const Bytes& cur = model.states[model.current];
    const std::uint64_t size = cur.size();
    const int op = static_cast<int>(rng() % 10);
    Bytes data(rng() % 40 + 1);
    for (auto& b : data) b = static_cast<std::uint8_t>(rng());
    const std::uint64_t off = rng() % (size + 1);
    const std::uint64_t len = rng() % 60;
    std::string what;
    if (op < 3) {
      what = "insert";
      ASSERT_TRUE(table.insert(off, data.data(), data.size()));
      Bytes next = cur;
      next.insert(next.begin() + static_cast<std::ptrdiff_t>(off), data.begin(), data.end());
      model.push(std::move(next));
    } else if (op < 5) {
      what = "erase";
      const std::uint64_t n = std::min(len, size - off);
      ASSERT_TRUE(table.erase(off, len));
      if (n > 0) {
        Bytes next = cur;
        next.erase(next.begin() + static_cast<std::ptrdiff_t>(off),
                   next.begin() + static_cast<std::ptrdiff_t>(off + n));
        model.push(std::move(next));
      }
    } else if (op < 7) {
      what = "overwrite";
      ASSERT_TRUE(table.overwrite(off, data.data(), data.size()));
      Bytes next = cur;
      if (next.size() < off + data.size()) next.resize(off + data.size());
      std::copy(data.begin(), data.end(), next.begin() + static_cast<std::ptrdiff_t>(off));
      model.push(std::move(next));
    } else if (op < 8) {
      what = "undo";
      ASSERT_EQ(table.canUndo(), model.current > 0);
      if (table.undo()) --model.current;
    } else if (op < 9) {
      what = "redo";
      ASSERT_EQ(table.canRedo(), model.current + 1 < model.states.size());
      if (table.redo()) ++model.current;
    } else {
      what = "mark saved";
      table.markSaved();
      model.saved = static_cast<std::ptrdiff_t>(model.current);
    }
    ASSERT_EQ(table.size(), model.states[model.current].size()) << "step " << step << " " << what;
    ASSERT_EQ(contentOf(table), model.states[model.current]) << "step " << step << " " << what;
    ASSERT_EQ(table.isModified(), model.saved != static_cast<std::ptrdiff_t>(model.current))
        << "step " << step << " " << what;
  }
  // Undoing everything gives back the original; redoing everything the last state.
  while (table.undo()) {}
  EXPECT_EQ(contentOf(table), model.states[0]);
  while (table.redo()) {}
  EXPECT_EQ(contentOf(table), model.states.back());
}

INSTANTIATE_TEST_SUITE_P(Seeds, HexPieceTableModel, ::testing::Values(1u, 2u, 3u, 4u, 5u));

TEST(HexPieceTable, EditsBeyondTheEndAreRefusedAndChangeNothing) {
  PieceTable t(std::make_shared<MemoryByteSource>(Bytes{1, 2, 3}));
  const std::uint8_t b = 9;
  EXPECT_FALSE(t.insert(4, &b, 1));
  EXPECT_FALSE(t.overwrite(4, &b, 1));
  EXPECT_FALSE(t.canUndo());
  EXPECT_FALSE(t.isModified());
  EXPECT_EQ(contentOf(t), (Bytes{1, 2, 3}));
  // Overwriting at the very end appends.
  EXPECT_TRUE(t.overwrite(3, &b, 1));
  EXPECT_EQ(contentOf(t), (Bytes{1, 2, 3, 9}));
}

TEST(HexPieceTable, ReportsWhichBytesWereChanged) {
  PieceTable t(std::make_shared<MemoryByteSource>(Bytes{1, 2, 3, 4, 5}));
  const std::uint8_t b[] = {0xAA, 0xBB};
  t.overwrite(1, b, 1);
  t.insert(4, b + 1, 1);
  Bytes got(6), flags(6);
  ASSERT_EQ(t.read(0, got.data(), 6, flags.data()), 6u);
  EXPECT_EQ(got, (Bytes{1, 0xAA, 3, 4, 0xBB, 5}));
  EXPECT_EQ(flags, (Bytes{0, PieceTable::kChanged, 0, 0, PieceTable::kChanged, 0}));
}

} // namespace
