#include "text_file.h"

#include "platform/codepage.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace quintex {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Reads up to `limit` bytes; `*cut` tells whether the file had more. Only a regular file is
// read: a pipe or a device may never end (the open does not wait for a pipe's writer).
std::optional<std::string> readUpTo(const std::string& path, std::uint64_t limit, bool* cut) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::unique_ptr<std::FILE, FileCloser> f(::fdopen(fd, "rb"));
  if (!f) {
    ::close(fd);
    return std::nullopt;
  }
  std::string data;
  // One allocation of the right size: growing a large buffer copies it again and again.
  if (std::fseek(f.get(), 0, SEEK_END) == 0) {
    const long size = std::ftell(f.get());
    if (size > 0) data.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(size, limit)));
    std::rewind(f.get());
  }
  char buf[1 << 16];
  *cut = false;
  for (;;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, limit - data.size()));
    if (want == 0) {
      *cut = std::fgetc(f.get()) != EOF;
      break;
    }
    const std::size_t n = std::fread(buf, 1, want, f.get());
    data.append(buf, n);
    if (n < want) {
      if (std::ferror(f.get())) return std::nullopt;
      break;
    }
  }
  return data;
}

LineEnd firstLineEnd(std::u16string_view t) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == u'\n') return LineEnd::Lf;
    if (t[i] == u'\r') return i + 1 < t.size() && t[i + 1] == u'\n' ? LineEnd::CrLf : LineEnd::Cr;
  }
  return LineEnd::Lf;
}

// CR LF and lone CR to '\n', in place.
void normaliseLineEnds(std::u16string& t) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    char16_t c = t[i];
    if (c == u'\r') {
      if (i + 1 < t.size() && t[i + 1] == u'\n') ++i;
      c = u'\n';
    }
    t[out++] = c;
  }
  t.resize(out);
}

bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Replaces unpaired surrogates with U+FFFD; returns whether any was replaced.
bool repairSurrogates(std::u16string& t) {
  bool replaced = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (isHigh(t[i]) && i + 1 < t.size() && isLow(t[i + 1])) {
      ++i;
    } else if (isHigh(t[i]) || isLow(t[i])) {
      t[i] = 0xFFFD;
      replaced = true;
    }
  }
  return replaced;
}

void appendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// Decodes UTF-8, each invalid sequence (maximal subpart) as U+FFFD; returns whether any was.
bool decodeUtf8(std::string_view s, std::u16string& out) {
  bool bad = false;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    int extra = 0;
    char32_t cp = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      extra = 1;
      cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      extra = 2;
      cp = b0 & 0x0F;
      if (b0 == 0xE0) lo = 0xA0;
      if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      extra = 3;
      cp = b0 & 0x07;
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;
    } else {
      out.push_back(0xFFFD);
      bad = true;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    int k = 0;
    for (; k < extra && j < s.size(); ++k, ++j) {
      const auto b = static_cast<unsigned char>(s[j]);
      if (b < lo || b > hi) break;
      cp = (cp << 6) | (b & 0x3F);
      lo = 0x80;
      hi = 0xBF;
    }
    if (k < extra) {
      out.push_back(0xFFFD);
      bad = true;
      i = j;
      continue;
    }
    appendUtf16(out, cp);
    i = j;
  }
  return bad;
}

bool startsWith(const std::string& d, std::string_view mark) {
  return d.size() >= mark.size() && std::string_view(d).substr(0, mark.size()) == mark;
}

// The byte-order mark that starts the data, if any; `*length` receives its length.
std::optional<TextEncoding> byteOrderMark(const std::string& d, std::size_t* length) {
  if (startsWith(d, "\xEF\xBB\xBF")) {
    *length = 3;
    return TextEncoding::Utf8Bom;
  }
  *length = 2;
  if (startsWith(d, "\xFF\xFE")) return TextEncoding::Utf16Le;
  if (startsWith(d, "\xFE\xFF")) return TextEncoding::Utf16Be;
  return std::nullopt;
}

// UTF-16 units after the mark, up to the end or the first 0000 unit (an odd last byte
// dropped, a lone surrogate as U+FFFD).
void decodeUtf16(std::string_view d, bool bigEndian, TextContent& c) {
  const std::size_t units = d.size() / 2;
  if (d.size() % 2 != 0) c.whole = false;
  c.text.reserve(units);
  for (std::size_t i = 0; i < units; ++i) {
    const auto a = static_cast<unsigned char>(d[2 * i]);
    const auto b = static_cast<unsigned char>(d[2 * i + 1]);
    const char16_t u = static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    if (u == 0) {
      c.whole = false;
      c.zeroAt = 2 + 2 * i;
      break;
    }
    c.text.push_back(u);
  }
  if (repairSurrogates(c.text)) c.whole = false;
}

// Length of the data without an incomplete UTF-8 sequence at its end (a read cut at the
// size limit may end inside a character).
std::size_t withoutCutSequence(std::string_view d) {
  std::size_t back = 0;
  while (back < 3 && back < d.size() &&
         (static_cast<unsigned char>(d[d.size() - 1 - back]) & 0xC0) == 0x80)
    ++back;
  if (back < d.size()) {
    const auto lead = static_cast<unsigned char>(d[d.size() - 1 - back]);
    const std::size_t need = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (need > back) return d.size() - 1 - back;
  }
  return d.size();
}

// Decodes what follows a mark (or the whole data) in `encoding`; UTF-8 never stops at a zero.
void decodeAs(std::string_view d, TextEncoding encoding, TextContent& c) {
  c.encoding = encoding;
  switch (encoding) {
  case TextEncoding::Utf16Le:
  case TextEncoding::Utf16Be:
    decodeUtf16(d, encoding == TextEncoding::Utf16Be, c);
    break;
  case TextEncoding::Utf8:
  case TextEncoding::Utf8Bom:
    if (decodeUtf8(d, c.text)) c.whole = false;
    break;
  case TextEncoding::Cp1252:
    c.text = cp::cp1252ToUtf16(d);
    break;
  }
}

} // namespace

std::optional<TextContent> readTextFile(const std::string& path, std::uint64_t limit) {
  bool cut = false;
  auto data = readUpTo(path, limit, &cut);
  if (!data) return std::nullopt;
  TextContent c;
  c.truncatedAtLimit = cut;
  c.whole = !cut;
  std::size_t markLength = 0;
  if (const auto mark = byteOrderMark(*data, &markLength); mark && *mark != TextEncoding::Utf8Bom) {
    decodeAs(std::string_view(*data).substr(markLength), *mark, c);
  } else if (mark) {
    std::string_view d = std::string_view(*data).substr(markLength);
    if (const auto zero = d.find('\0'); zero != std::string::npos) {
      d = d.substr(0, zero);
      c.whole = false;
      c.zeroAt = markLength + zero;
    }
    decodeAs(d, *mark, c);
  } else {
    // A zero byte ends the text, whatever the encoding.
    std::string_view d(*data);
    const auto zero = d.find('\0');
    if (zero != std::string::npos) {
      d = d.substr(0, zero);
      c.whole = false;
      c.zeroAt = zero;
    }
    // A Linux desktop writes UTF-8: bytes that are valid UTF-8 are read so, others as
    // Windows-1252 (which every byte sequence is).
    const std::string_view checked = cut ? d.substr(0, withoutCutSequence(d)) : d;
    std::u16string probe;
    if (!decodeUtf8(checked, probe)) {
      c.encoding = TextEncoding::Utf8;
      c.text = std::move(probe);
    } else {
      c.encoding = TextEncoding::Cp1252;
      c.text = cp::cp1252ToUtf16(d);
    }
  }
  c.lineEnd = firstLineEnd(c.text);
  normaliseLineEnds(c.text);
  return c;
}

std::optional<TextContent> readUtf8Lines(const std::string& path, std::uint64_t limit) {
  bool cut = false;
  auto data = readUpTo(path, limit, &cut);
  if (!data) return std::nullopt;
  TextContent c;
  c.truncatedAtLimit = cut;
  c.whole = !cut;
  // A byte-order mark says what the file is even when UTF-8 is asked for.
  std::size_t markLength = 0;
  const auto mark = byteOrderMark(*data, &markLength);
  if (mark)
    decodeAs(std::string_view(*data).substr(markLength), *mark, c);
  else
    decodeAs(*data, TextEncoding::Utf8, c);
  c.lineEnd = firstLineEnd(c.text);
  normaliseLineEnds(c.text);
  if (!c.text.empty() && c.text.back() != u'\n') c.text.push_back(u'\n');
  return c;
}

std::optional<std::string> encodeText(std::u16string_view text, TextEncoding encoding,
                                      LineEnd lineEnd, std::size_t* badIndex) {
  const std::u16string_view eol = lineEnd == LineEnd::CrLf ? u"\r\n"
                                  : lineEnd == LineEnd::Cr ? u"\r"
                                                           : u"\n";
  std::string out;
  switch (encoding) {
  case TextEncoding::Utf16Le:
  case TextEncoding::Utf16Be: {
    const bool be = encoding == TextEncoding::Utf16Be;
    out.reserve(2 + text.size() * 2);
    out += be ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t ch : text) {
      for (char16_t u : ch == u'\n' ? eol : std::u16string_view(&ch, 1)) {
        out.push_back(static_cast<char>(be ? u >> 8 : u & 0xFF));
        out.push_back(static_cast<char>(be ? u & 0xFF : u >> 8));
      }
    }
    return out;
  }
  case TextEncoding::Utf8:
  case TextEncoding::Utf8Bom: {
    std::u16string withEnds;
    withEnds.reserve(text.size());
    for (char16_t ch : text) {
      if (ch == u'\n')
        withEnds += eol;
      else
        withEnds.push_back(ch);
    }
    return (encoding == TextEncoding::Utf8Bom ? "\xEF\xBB\xBF" : "") + utf16ToUtf8(withEnds);
  }
  case TextEncoding::Cp1252:
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'\n') {
        for (char16_t u : eol) out.push_back(static_cast<char>(u));
        continue;
      }
      const int byte = isHigh(text[i]) || isLow(text[i]) ? -1 : cp::unicodeToCp1252(text[i]);
      if (byte < 0) {
        if (badIndex) *badIndex = i;
        return std::nullopt;
      }
      out.push_back(static_cast<char>(byte));
    }
    return out;
  }
  return std::nullopt;
}

std::string utf16ToUtf8(std::u16string_view t) {
  std::string out;
  out.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    char32_t cp = t[i];
    if (isHigh(t[i]) && i + 1 < t.size() && isLow(t[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (t[i + 1] - 0xDC00);
      ++i;
    } else if (isHigh(t[i]) || isLow(t[i])) {
      cp = 0xFFFD;
    }
    cp::appendUtf8(out, cp);
  }
  return out;
}

} // namespace quintex
