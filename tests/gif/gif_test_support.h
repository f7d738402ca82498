#pragma once
#include "picture/gif/gif_image.h"
#include "support/temp_dir.h"

#include <string>
#include <vector>

namespace quintex::test {

struct LoadedGif {
  picture::gif::TGifGraphic gif;
  std::vector<std::string> warnings;
};

// Reads tests/fixtures/gif/<name>, collecting the warnings.
inline void loadGifFixture(LoadedGif& out, const std::string& name) {
  out.gif.OnWarning = [&out](const std::string& w) { out.warnings.push_back(w); };
  out.gif.LoadFromFile(fixturePath("gif/" + name));
}

} // namespace quintex::test
