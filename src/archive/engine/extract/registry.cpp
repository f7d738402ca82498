#include "archive/engine/extract/extractor.h"
#include "archive/engine/extract/unzip.h"

namespace quintex::archive {

namespace {

template <typename T>
std::unique_ptr<TCustomExtractor> make() {
  return std::make_unique<T>();
}

// One line per format's extractor.
const ExtractorEntry kExtractors[] = {
    {"zip", TArcTypeSet{atZip, atZipExe, atZipDS, atZipMV}, make<TUnZip>},
    {"jar", TArcTypeSet{atJar, atJarExe}, make<TUnJar>},
};

} // namespace

std::unique_ptr<TCustomExtractor> makeExtractor(TArcType type) {
  for (const ExtractorEntry& e : kExtractors)
    if (e.types.contains(type)) return e.make();
  return nullptr;
}

} // namespace quintex::archive
