// ZIP extraction over arbitrary bytes. The first byte chooses the mode: even, the rest is a
// member's packed data handed in memory straight to the decoder stage of the method in the
// second byte (flags in the third), so that every decoder is reached without a valid archive
// around it; odd, the rest is an archive extracted whole, into a private temporary folder,
// with a password list.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "archive/engine/decoders/stage.h"
#include "archive/engine/detect.h"
#include "archive/engine/extract/extractor.h"
#include "archive/engine/formats/zip/zip_methods.h"

using namespace quintex::archive;

namespace {

const std::string& base() {
  static const std::string b = [] {
    char t[] = "/tmp/quintex_unzip_fuzz_XXXXXX";
    const char* d = ::mkdtemp(t);
    return std::string(d ? d : "/tmp");
  }();
  return b;
}

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// The member's packed bytes through the method table's stage, in memory, into a CRC-32 check
// and a memory sink that keeps nothing. A method byte of 128 and up drives our inflater with
// its 32 KiB window, which the table does not use for any method.
void decodeDirect(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return;
  DecodeParams params;
  params.flags = data[2];
  params.packedSize = size - 3;
  params.unpackedSize = (std::uint64_t(data[2]) << 12) + 4096;
  DecodeStage stage = nullptr;
  if (data[1] >= 128) {
    stage = &Inflate;
  } else if (const ZipMethod* row = findZipMethod(data[1] % 11)) {
    stage = row->stage;
    params.variant = row->variant;
  }
  if (!stage) return;
  MemorySource src(data + 3, size - 3);
  TDecodeJob job;
  MemorySink out(0);
  Crc32Sink check(out, job);
  try {
    stage(src, check, params);
    check.flush();
  } catch (const MemberError&) {}
}

void extractArchive(const std::uint8_t* data, std::size_t size) {
  const std::string zip = base() + "/in.zip";
  const std::string dest = base() + "/out";
  writeFile(zip, data, size);
  std::filesystem::create_directory(dest);
  DetectionContext ctx;
  ctx.archiveName = zip;
  ctx.driveQuery = queryDrive;
  auto x = makeExtractor(GetArcType(zip, ctx).ArcType);
  if (!x) return;
  x->setArchiveFile(zip);
  x->setExtractDir(dest);
  x->FileSpec = {"*.*"};
  x->Passwords = {"pw", "password"};
  x->CreateStoredDirs = size & 1;
  int blocks = 0;
  // Members that claim gigabytes of output are cut off after 8 MiB.
  x->ProcessMessages = [&] {
    if (++blocks > 256) x->SetCancel(true);
  };
  x->OnGetPassword = [](TCustomExtractor&, const std::string&, std::string& pw, ZipKeys&, ZipKeys&,
                        bool& again) {
    static int n = 0;
    pw = "pw";
    again = (++n & 1);
  };
  x->OnError = [](TZipCommon&, const std::string&, const std::string&, const std::string&, int) {};
  x->OnEnd = [](TCustomExtractor&, const std::string&, bool) {};
  x->Extract();
  std::error_code ec;
  std::filesystem::remove_all(dest, ec);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1)
    extractArchive(data + 1, size - 1);
  else
    decodeDirect(data, size);
  return 0;
}
