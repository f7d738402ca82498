// Arbitrary bytes as a gzip, compress, TAR or uuencoded file (the size chooses which name it
// gets, so that the name rules are reached too), listed and then extracted whole into
// a private temporary folder, a nested TAR unpacked.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "archive/engine/detect.h"
#include "archive/engine/extract/extractor.h"
#include "archive/engine/formats/gzip/ungzip.h"
#include "archive/engine/reader.h"

using namespace quintex::archive;

namespace {

const std::string& base() {
  static const std::string b = [] {
    char t[] = "/tmp/quintex_unix_fuzz_XXXXXX";
    const char* d = ::mkdtemp(t);
    return std::string(d ? d : "/tmp");
  }();
  return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kNames[] = {"in.tar.gz", "in.tgz", "in.Z", "in.tar", "in.001", "in.uue"};
  const std::string file = base() + "/" + kNames[size % 6];
  const std::string dest = base() + "/out";
  if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  TArcReader reader;
  reader.FileSpec = {"*.*"};
  reader.ShowEmptyDirs = size & 8;
  reader.OnRead = [](TArcReader&, std::int64_t, int) {};
  reader.OnError = [](TZipCommon&, const std::string&, const std::string&, const std::string&,
                      int) {};
  reader.setArchiveFile(file);
  reader.Activate();

  std::filesystem::create_directory(dest);
  if (auto x = makeExtractor(reader.ArcType())) {
    x->setArchiveFile(file);
    x->setExtractDir(dest);
    x->FileSpec = {"*.*"};
    x->CreateStoredDirs = size & 16;
    int blocks = 0;
    // Members that claim gigabytes of output are cut off after 8 MiB.
    x->ProcessMessages = [&] {
      if (++blocks > 256) x->SetCancel(true);
    };
    x->OnError = [](TZipCommon&, const std::string&, const std::string&, const std::string&, int) {
    };
    x->OnEnd = [](TCustomExtractor&, const std::string&, bool) {};
    if (auto* gz = dynamic_cast<TUnGZip*>(x.get())) {
      gz->TempDir = base();
      gz->OnNestedTarFile = [](TUnGZip&, const std::string&, bool& doUnTar) { doUnTar = true; };
    }
    x->Extract();
  }
  std::error_code ec;
  std::filesystem::remove_all(dest, ec);
  std::filesystem::remove(file, ec);
  return 0;
}
