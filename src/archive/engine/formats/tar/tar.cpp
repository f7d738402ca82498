#include "archive/engine/formats/tar/tar.h"

#include "archive/engine/formats/tar/tar_walk.h"
#include "archive/engine/formats/tar/untar.h"
#include "archive/engine/listing.h"
#include "archive/engine/reader.h"

namespace quintex::archive {

namespace {

class TarDirectory final : public DirectoryWalker {
public:
  explicit TarDirectory(TArcReader& r)
      : r_(r), walk_(r.file(), r, std::uint64_t(std::max<std::int64_t>(r.HeaderStart(), 0))) {}
  bool prepare() override { return true; }
  bool next(MemberRecord& out) override {
    while (!r_.GetCancel() && walk_.next(m_)) {
      r_.fireReadFile(m_.record.name);
      if (!r_.passesLocalFilter(m_.record.name)) continue;
      std::swap(out, m_.record);
      return true;
    }
    return false;
  }

private:
  TArcReader& r_;
  TarWalk walk_;
  TarMember m_;
};

std::unique_ptr<DirectoryWalker> makeWalker(TArcReader& r) {
  return std::make_unique<TarDirectory>(r);
}

std::string tarMethodText(std::uint32_t method, std::uint16_t flags, bool isDirectory) {
  MethodContext mc;
  mc.type = atTar;
  mc.method = method;
  mc.flags = flags;
  mc.isDirectory = isDirectory;
  return methodText(mc);
}

std::unique_ptr<TCustomExtractor> makeUnTar() { return std::make_unique<TUnTar>(); }

} // namespace

const FormatEntry kTarFormat = {
    .name = "TAR",
    .types = TArcTypeSet{atTar},
    .makeWalker = &makeWalker,
    .methodText = &tarMethodText,
    .volumeName = nullptr,
    .makeExtractor = &makeUnTar,
    .windowExtractor = "UnTar1",
    .windowTypes = TArcTypeSet{atTar},
};

} // namespace quintex::archive
