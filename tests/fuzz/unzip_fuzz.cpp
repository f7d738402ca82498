// ZIP extraction over arbitrary bytes, into a private temporary folder. The first byte chooses
// the mode: even, the rest is a member's packed data handed straight to the decoder of the
// method in the second byte (flags in the third), so that every decoder is reached without a
// valid archive around it; odd, the rest is an archive extracted whole with a password list.
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "archive/engine/decoders/data_path.h"
#include "archive/engine/extract/extractor.h"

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

void decodeDirect(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return;
  const std::string in = base() + "/member.bin";
  writeFile(in, data + 3, size - 3);
  FileReader file;
  if (!file.open(in)) return;
  const int out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (out < 0) return;
  TInflateRec rec;
  rec.Method = data[1] % 10;
  rec.BitFlag = data[2];
  rec.PackedSize = size - 3;
  rec.UnpackedSize = (std::uint64_t(data[2]) << 12) + 4096;
  std::function<bool()> never = [] { return false; };
  MemberSource src(file, 0, rec.PackedSize, nullptr, never);
  MemberSink::Progress progress;
  MemberSink sink(out, rec.UnpackedSize, progress);
  DecodeJob job{src, sink, rec};
  try {
    switch (rec.Method) {
      case 0: Unstore(job); break;
      case 1: Unshrink(job); break;
      case 2: case 3: case 4: case 5: Unreduce(job, rec.Method - 1); break;
      case 6: Explode(job); break;
      case 7: InflateZlib(job); break;
      case 8: Inflate(job, false); break;
      case 9: Inflate(job, true); break;
    }
    sink.flush();
  } catch (const MemberError&) {
  }
  ::close(out);
}

void extractArchive(const std::uint8_t* data, std::size_t size) {
  const std::string zip = base() + "/in.zip";
  const std::string dest = base() + "/out";
  writeFile(zip, data, size);
  std::filesystem::create_directory(dest);
  auto x = makeExtractor(atZip);
  x->setArchiveFile(zip);
  if (auto fitting = makeExtractor(x->ArcType())) x = std::move(fitting);
  else return;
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
  x->OnGetPassword = [](TCustomExtractor&, const std::string&, std::string& pw, ZipKeys&, ZipKeys&, bool& again) {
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
