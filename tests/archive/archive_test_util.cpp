#include "archive_test_util.h"

#include <sstream>

#include "support/temp_dir.h"

namespace quintex::test {

using namespace quintex::archive;

ListResult listArchive(const std::string& path, const std::function<void(TArcReader&)>& configure) {
  ListResult res;
  TArcReader r;
  r.FileSpec = {"*.*"};
  r.OnError = [&res](TZipCommon&, const std::string&, const std::string& ext, const std::string&,
                     int code) {
    res.errors.push_back(code);
    res.errorTexts.push_back(ext);
  };
  r.OnRead = [&res](TArcReader& rd, std::int64_t offset, int) {
    const TListingRecord& rec = rd.Record;
    Listed l;
    l.name = rec.FileName;
    l.packed = rec.PackedSize;
    l.unpacked = rec.UnpackedSize;
    l.ratio = rec.Ratio;
    l.crc = rec.Crc;
    l.attr = rec.ExternalAttr;
    l.offset = offset;
    l.encrypted = rec.Encrypted;
    l.comment = rec.FileComment;
    l.method = rec.MethodText;
    l.date = formatListingDate(rec.FileDate);
    res.rows.push_back(l);
  };
  if (configure) configure(r);
  r.setArchiveFile(path);
  res.ok = r.Activate();
  return res;
}

namespace {

const char* kPythonLister = R"PY(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
for i in z.infolist():
    y, mo, d, h, mi, s = i.date_time
    date = "%02d/%02d/%02d %02d:%02d %s" % (mo, d, y % 100, (h % 12) or 12, mi, "am" if h < 12 else "pm")
    name = i.orig_filename.replace("\\", "/")
    aes, x = 0, i.extra
    while len(x) >= 4:
        bid, size = int.from_bytes(x[0:2], "little"), int.from_bytes(x[2:4], "little")
        if bid == 0x9901 and size >= 7:
            aes = int.from_bytes(x[9:11], "little")
        x = x[4 + size:]
    print("\t".join([name.encode("utf-8").hex(), str(i.header_offset), str(i.compress_size),
                     str(i.file_size), str(i.CRC), str(i.external_attr & 0xFFFF),
                     str(i.flag_bits), str(i.compress_type), date, i.comment.hex(), str(aes)]))
)PY";

std::string unhex(const std::string& h) {
  std::string out;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2)
    out += char(std::stoi(h.substr(i, 2), nullptr, 16));
  return out;
}

std::string shellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

} // namespace

std::vector<RefMember> pythonListing(const std::string& path) {
  TempDir tmp;
  const std::string script = tmp.write("list.py", kPythonLister);
  int status = 0;
  std::string out = runCommand("python3 " + script + " " + shellQuote(path), &status);
  std::vector<RefMember> result;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> f;
    std::size_t start = 0;
    for (std::size_t p; (p = line.find('\t', start)) != std::string::npos; start = p + 1)
      f.push_back(line.substr(start, p - start));
    f.push_back(line.substr(start));
    if (f.size() != 11) continue;
    RefMember m;
    m.name = unhex(f[0]);
    m.headerOffset = std::stoull(f[1]);
    m.compressSize = std::stoull(f[2]);
    m.fileSize = std::stoull(f[3]);
    m.crc = std::uint32_t(std::stoul(f[4]));
    m.externalAttr = std::uint32_t(std::stoul(f[5]));
    m.flags = std::uint32_t(std::stoul(f[6]));
    m.method = std::uint32_t(std::stoul(f[7]));
    m.date = f[8];
    m.comment = unhex(f[9]);
    m.aesMethod = std::uint32_t(std::stoul(f[10]));
    result.push_back(m);
  }
  return result;
}

std::int64_t pythonStartDir(const std::string& path) {
  std::string out =
      runCommand("python3 -c 'import sys,zipfile; print(zipfile.ZipFile(sys.argv[1]).start_dir)' " +
                 shellQuote(path));
  return out.empty() ? -2 : std::stoll(out);
}

void makeZipVariants(const std::string& dir) {
  int status = 0;
  runCommand("python3 " + std::string(QUINTEX_TEST_FIXTURES_DIR) + "/make/make_zip_variants.py " +
                 shellQuote(dir),
             &status);
  if (status != 0) throw std::runtime_error("make_zip_variants.py failed");
}

bool toolAvailable(const std::string& name) {
  int status = 0;
  runCommand("command -v " + name + " >/dev/null 2>&1", &status);
  return status == 0;
}

} // namespace quintex::test
