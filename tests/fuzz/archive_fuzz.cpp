// Type detection plus the directory walk over arbitrary bytes. The engine reads files, so each
// input is written to a private temporary file first.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "archive/engine/reader.h"

using namespace quintex::archive;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string base = "/tmp/quintex_archive_fuzz_" + std::to_string(::getpid());
  // The last byte picks the name's extension and the drive the file seems to be on.
  const std::uint8_t knob = size ? data[size - 1] : 0;
  const std::string path = base + ((knob & 1) ? ".jar" : ".zip");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  TArcReader reader;
  reader.FileSpec = {"*.*"};
  reader.ShowEmptyDirs = knob & 2;
  reader.RecurseDirs = !(knob & 4);
  reader.ExcludeSpec = {(knob & 8) ? "*.txt" : ""};
  reader.DriveCheck = [knob](const std::string&) {
    DriveInfo d;
    d.ok = !(knob & 16);
    d.removable = knob & 32;
    d.label = (knob & 64) ? "PKBACK# 001" : "DATA";
    return d;
  };
  if (knob & 128) reader.OnInsertDisk = [](TZipCommon&, unsigned, bool& given) { given = true; };
  std::size_t sink = 0;
  reader.OnError = [&sink](TZipCommon&, const std::string& name, const std::string& ext,
                           const std::string&,
                           int code) { sink += name.size() + ext.size() + code; };
  reader.OnRead = [&sink](TArcReader& r, std::int64_t offset, int num) {
    const TListingRecord& rec = r.Record;
    sink += rec.FileName.size() + rec.FileComment.size() + rec.MethodText.size() +
            std::size_t(offset) + num;
    sink +=
        formatListingDate(rec.FileDate).size() + r.FileAttrToString(rec.ExternalAttr, '_').size();
    sink += r.GetFileType(rec.FileName).size();
  };
  reader.setArchiveFile(path);
  reader.Activate();
  std::remove(path.c_str());
  return sink == 0x7FFFFFFF; // keeps the sink alive
}
