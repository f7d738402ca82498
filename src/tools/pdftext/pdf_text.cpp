/*
 * Reads the PDF into memory, walks it from one stream to the next, inflates each in blocks and
 * passes the blocks through a scanner whose text goes to a sink. The scanner is reset for each
 * stream but keeps its state from block to block, so an operator or string may straddle two
 * blocks. The sink's mark is taken before a stream, and a failed inflate rewinds to it, which
 * leaves the text of earlier streams alone. Write errors travel as an exception up to scanInto,
 * which makes a status of them.
 */
#include "tools/pdftext/pdf_text.h"

#include "platform/codepage.h"
#include "platform/safe_file.h"

#include <zlib.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quintex::tools {
namespace {

bool isSeparator(std::uint8_t b) { return b == ' ' || b == '\r' || b == '\n'; }
bool isDigitOrDot(std::uint8_t b) { return (b >= '0' && b <= '9') || b == '.'; }

// UTF-8 of the Windows-1252 characters 0x80-0xFF, built once.
const std::array<std::string, 128>& highBytes() {
  static const std::array<std::string, 128> table = [] {
    std::array<std::string, 128> t;
    for (int i = 0; i < 128; ++i)
      cp::appendUtf8(t[i], cp::cp1252ToUnicode(static_cast<std::uint8_t>(128 + i)));
    return t;
  }();
  return table;
}

std::string errnoText(int err) { return std::strerror(err); }

} // namespace

// Blanks in the history count as separators, so a BT in the very first bytes of a stream is
// recognised. They also keep the previous stream's last bytes from forming an operator with the
// new ones.
void PdfTextScanner::reset() {
  std::memset(ring_, ' ', sizeof ring_);
  next_ = 0;
  inText_ = false;
  inString_ = false;
  escape_ = false;
}

// The operator has to fill H[12] and H[13] with a separator on each side, so it is recognised only
// once the byte after it is in the history. "\nBT " matches, "ABT " does not.
bool PdfTextScanner::seen(char x, char y) const {
  return h(13) == static_cast<std::uint8_t>(y) && h(12) == static_cast<std::uint8_t>(x) &&
         isSeparator(h(14)) && isSeparator(h(11));
}

// A minus sign is not part of the number: for "0 -14 TD " the search from H[10] finds 14. At most
// H[1] to H[14] are taken, 14 characters, which fit the buffer.
double PdfTextScanner::numberBefore(int p) const {
  int i = p;
  while (i > 0 && h(i) == ' ') --i;
  const int last = i; // the trailing blanks are read through, not part of the number
  while (i > 0 && isDigitOrDot(h(i))) --i;
  if (last <= i) return -1;
  char text[15];
  int n = 0;
  for (int k = i + 1; k <= last; ++k) text[n++] = static_cast<char>(h(k));
  const char* first = text;
  const char* end = text + n;
  double value = 0;
  const auto r = std::from_chars(first, end, value, std::chars_format::fixed);
  // A run such as "1.2.3" stops the parser at the second dot, so it counts as no number rather
  // than as 1.2.
  if (r.ec != std::errc() || r.ptr != end) return -1;
  return value;
}

// The table starts at 0x80, hence the offset: byte 0xE9 takes entry 105, the two UTF-8 bytes of
// "é".
void PdfTextScanner::put(std::uint8_t byte, std::string& out) const {
  if (byte < 0x80)
    out.push_back(static_cast<char>(byte));
  else
    out += highBytes()[byte - 128];
}

// While in a text object, each byte is judged against the history before it is stored. A TD or ET
// is thus acted on when the byte after its closing separator arrives, and at "(" the newest entry,
// H[14], is still the byte before the parenthesis.
void PdfTextScanner::feed(std::span<const std::uint8_t> bytes, std::string& out) {
  for (const std::uint8_t c : bytes) {
    if (inText_) {
      // The last operand of TD is the vertical move. Above 1 it starts a new line, so "0 -14 TD"
      // does; below 1 it gives a tab, as in "50 0 TD", and so does a missing number, which reads
      // as -1. Exactly 1 writes nothing.
      if (!inString_ && seen('T', 'D')) {
        const double n = numberBefore(10);
        if (n > 1)
          out += "\r\n";
        else if (n < 1)
          out += '\t';
      }
      if (!inString_ && seen('E', 'T')) {
        inText_ = false;
        out += "\r\n";
      } else if (c == '(' && !inString_ && !escape_) {
        inString_ = true;
        // The kerning number before the parenthesis, truncated: above 1000 a tab, above 100 a
        // blank.
        const double k = numberBefore(14);
        // Comparing with 1001 and 101 has the effect of truncating first: 1000.5 gives a blank and
        // 100.9 nothing. A missing number, -1, also adds nothing.
        if (k >= 1001)
          out += '\t';
        else if (k >= 101)
          out += ' ';
      } else if (c == ')' && inString_ && !escape_) {
        inString_ = false;
      } else if (inString_) {
        // The byte after a backslash loses its special meaning: "\)" writes ")" without closing
        // the string, and "\\" writes one backslash.
        if (c == '\\' && !escape_) {
          escape_ = true;
        } else {
          escape_ = false;
          // Control characters, 0x7F and 0xFF are dropped, so line breaks inside a string do not
          // reach the output.
          if ((c >= 0x20 && c <= 0x7E) || (c >= 0x80 && c <= 0xFE)) put(c, out);
        }
      }
    }
    ring_[next_] = c;
    next_ = (next_ + 1) & 15;
    // Tested after the byte is stored, so the text object is open for the very next byte.
    if (!inText_ && seen('B', 'T')) inText_ = true;
  }
}

bool scanPdfStreams(std::span<const std::uint8_t> pdf, PdfTextSink& sink,
                    const PdfProgress& progress) {
  static constexpr std::string_view kStream = "stream";
  static constexpr std::string_view kEndStream = "endstream";
  static constexpr std::size_t kBlock = 256 * 1024;

  const std::string_view all(reinterpret_cast<const char*>(pdf.data()), pdf.size());
  std::vector<std::uint8_t> block(kBlock);
  std::string text;
  PdfTextScanner scanner;
  z_stream z{};
  // One inflater serves all streams and is only reset between them. The guard below releases it on
  // each return and also when the sink throws.
  const bool inflaterReady = inflateInit(&z) == Z_OK;
  struct EndInflate {
    z_stream* z;
    bool ready;
    ~EndInflate() {
      if (ready) inflateEnd(z);
    }
  } endInflate{&z, inflaterReady};

  std::size_t pos = 0;
  while (pos < all.size()) {
    if (progress && !progress(pos, all.size())) return false;
    const std::string_view rest = all.substr(pos);
    const std::size_t start = rest.find(kStream);
    if (start == std::string_view::npos || start == 0) break;
    const std::size_t end = rest.find(kEndStream);
    // An "endstream" ahead of any "stream" also ends the walk, since its own last six letters are
    // then found as the start, three bytes behind it. Text gathered up to here is kept.
    if (end == std::string_view::npos || end <= start) break;
    std::size_t dataBegin = start + kStream.size();
    if (rest.compare(dataBegin, 2, "\r\n") == 0)
      dataBegin += 2;
    else if (rest.compare(dataBegin, 1, "\n") == 0)
      dataBegin += 1;
    std::size_t dataEnd = end;
    if (dataEnd >= 2 && rest.compare(dataEnd - 2, 2, "\r\n") == 0)
      dataEnd -= 2;
    else if (dataEnd >= 1 && rest[dataEnd - 1] == '\n')
      dataEnd -= 1;

    // The data and one byte more, as the inflate has always been given; a line break that
    // belongs to both ends ("stream\nendstream") leaves just that byte.
    const std::size_t inLength = (dataEnd > dataBegin ? dataEnd - dataBegin : 0) + 1;
    if (inflaterReady && inflateReset(&z) == Z_OK) {
      const std::uint64_t mark = sink.mark();
      scanner.reset();
      // zlib only reads through next_in, so the const_cast changes nothing in the input. The extra
      // byte lies within the file because "endstream" follows the data.
      z.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(rest.data() + dataBegin));
      z.avail_in = static_cast<uInt>(inLength);
      bool ok = false;
      for (;;) {
        z.next_out = block.data();
        z.avail_out = static_cast<uInt>(block.size());
        const int rc = inflate(&z, Z_FINISH);
        const std::size_t produced = block.size() - z.avail_out;
        // With Z_FINISH a full block reports Z_BUF_ERROR with no room left, which is no failure.
        // The same code with room left means the input ran out. A stream of 600 KB takes two full
        // rounds of 256 KB and a last one of 88 KB.
        if (rc >= 0 || (rc == Z_BUF_ERROR && z.avail_out == 0)) {
          text.clear();
          scanner.feed(std::span(block.data(), produced), text);
          sink.write(text);
        }
        if (rc == Z_STREAM_END || rc == Z_NEED_DICT || rc == Z_OK) {
          ok = true;
          break;
        }
        if (rc == Z_BUF_ERROR && z.avail_out == 0) {
          // The block is full: the stream goes on in the next one.
          if (progress && !progress(pos, all.size())) return false;
          continue;
        }
        break; // not zlib data, damaged or cut short
      }
      // Blocks before the damaged one have already gone to the sink and are taken back here.
      if (!ok) sink.rewind(mark);
    }
    // Seven bytes past the data end lies inside "endstream", whether no, one or two line-break
    // bytes were cut. The "stream" within that word begins 3 to 5 bytes past the data end, so it
    // is already behind and is not taken for the next start.
    pos += dataEnd + 7;
  }
  return true;
}

std::string pdfTextMessage(const PdfTextResult& result) {
  switch (result.status) {
  case PdfTextStatus::OutputNotCreated:
    return "Unable to create the output file!";
  case PdfTextStatus::InputNotOpened:
    return "Unable to open the input file!";
  case PdfTextStatus::SameFile:
    return "The output file must not be the input file!";
  case PdfTextStatus::WriteFailed:
    return result.detail;
  case PdfTextStatus::Ok:
  case PdfTextStatus::Cancelled:
    break;
  }
  return {};
}

namespace {

// Carries a write error out through scanPdfStreams, whose false result stands for a cancel alone.
class WriteFailure : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Writes to a file descriptor through a buffer; a rewind inside the buffer costs nothing, one
// before it truncates the file.
class FdSink : public PdfTextSink {
public:
  // The descriptor is borrowed: the sink neither closes it nor flushes on destruction. Marks count
  // from 0, so the file must be empty and positioned at its start.
  explicit FdSink(int fd) : fd_(fd) {}
  void write(std::string_view text) override {
    buffer_.append(text);
    if (buffer_.size() >= (1u << 20)) flush();
  }
  std::uint64_t mark() const override { return flushed_ + buffer_.size(); }
  void rewind(std::uint64_t mark) override {
    // With 1048576 bytes flushed, a mark of 1050000 only shortens the buffer to 1424 bytes, while
    // a mark of 1000000 has to cut the file.
    if (mark >= flushed_) {
      buffer_.resize(mark - flushed_);
      return;
    }
    buffer_.clear();
    // ftruncate does not move the file position; without the seek the next write would leave a gap
    // of zero bytes after the mark.
    if (::ftruncate(fd_, static_cast<off_t>(mark)) != 0 ||
        ::lseek(fd_, static_cast<off_t>(mark), SEEK_SET) < 0)
      throw WriteFailure(errnoText(errno));
    flushed_ = mark;
  }
  void flush() {
    std::size_t done = 0;
    // write may take only part of the buffer or be interrupted by a signal, so the loop goes on
    // from what was accepted.
    while (done < buffer_.size()) {
      const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw WriteFailure(errnoText(errno));
      }
      done += static_cast<std::size_t>(n);
    }
    flushed_ += buffer_.size();
    buffer_.clear();
  }

private:
  int fd_;
  std::string buffer_;
  std::uint64_t flushed_ = 0;
};

// Device and inode identify the file itself, so a link or another spelling of the path is
// recognised too. When either file does not exist, the answer is false.
bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The whole input, as the extraction scans it; false when it cannot be opened or read.
bool readWhole(const std::string& path, std::vector<std::uint8_t>& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // A directory can be opened read-only, so it has to be turned away here.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  // The size only saves reallocations; the loop below reads until the end, whatever size was
  // reported.
  if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  ::close(fd);
  return true;
}

PdfTextResult scanInto(const std::vector<std::uint8_t>& pdf, int fd, const PdfProgress& progress) {
  FdSink sink(fd);
  try {
    if (!scanPdfStreams(pdf, sink, progress)) return {PdfTextStatus::Cancelled, {}};
    // The sink holds back up to 1 MiB, so the tail of the text reaches the file only through this
    // call.
    sink.flush();
  } catch (const WriteFailure& e) {
    return {PdfTextStatus::WriteFailed, e.what()};
  }
  return {};
}

} // namespace

PdfTextResult extractPdfTextToFd(const std::string& pdfPath, int fd, const PdfProgress& progress) {
  std::vector<std::uint8_t> pdf;
  if (!readWhole(pdfPath, pdf)) return {PdfTextStatus::InputNotOpened, {}};
  return scanInto(pdf, fd, progress);
}

PdfTextResult extractPdfText(const std::string& pdfPath, const std::string& txtPath,
                             const PdfProgress& progress) {
  if (txtPath.empty()) return {PdfTextStatus::OutputNotCreated, {}};
  if (sameFile(pdfPath, txtPath)) return {PdfTextStatus::SameFile, {}};
  // The output's place first, as before: a folder that cannot take it is reported before the
  // input is looked at; the old output stays untouched until the new one is complete.
  const std::string target = resolveLinks(txtPath);
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return {PdfTextStatus::OutputNotCreated, {}};
  // In the target's own folder the temporary file is on the same file system, which rename
  // requires. mkostemp replaces the X's in place, so tmp then holds the real name.
  std::string tmp = folderOf(target) + "/.quintex-XXXXXX";
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return {PdfTextStatus::OutputNotCreated, {}};
  // A new file gets the usual permissions, an old one keeps its own.
  mode_t mode;
  if (::stat(target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is put back at once. A mask of 022 gives
    // 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);

  PdfTextResult result;
  std::vector<std::uint8_t> pdf;
  if (!readWhole(pdfPath, pdf))
    result = {PdfTextStatus::InputNotOpened, {}};
  else
    result = scanInto(pdf, fd, progress);
  if (result.status == PdfTextStatus::WriteFailed) result.detail = txtPath + ": " + result.detail;
  // The order matters: the data is forced to disk and the descriptor closed before the rename, so
  // an error from either still leaves the old output in place. close runs whatever the status, but
  // its error counts only if all went well before.
  if (result.status == PdfTextStatus::Ok && ::fsync(fd) != 0)
    result = {PdfTextStatus::WriteFailed, txtPath + ": " + errnoText(errno)};
  if (::close(fd) != 0 && result.status == PdfTextStatus::Ok)
    result = {PdfTextStatus::WriteFailed, txtPath + ": " + errnoText(errno)};
  if (result.status == PdfTextStatus::Ok && ::rename(tmp.c_str(), target.c_str()) != 0)
    result = {PdfTextStatus::WriteFailed, txtPath + ": " + errnoText(errno)};
  // After a successful rename the temporary name no longer exists; in every other case the file is
  // removed here.
  if (result.status != PdfTextStatus::Ok) ::unlink(tmp.c_str());
  return result;
}

} // namespace quintex::tools
