#include "rtf_reader.h"

#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <iconv.h>
#include <map>
#include <memory>

namespace quintex {
namespace {

constexpr std::size_t kMaxDepth = 4096;

struct GroupState {
  bool bold = false, italic = false, underline = false;
  int halfPoints = 24;
  int colorIndex = 0;
  int font = -1; // \fN
  bool fontTable = false;
  int unicodeSkip = 1; // \ucN
  bool skip = false;   // inside a destination that shows nothing
  bool colorTable = false;
};

// clang-format off
constexpr std::array<std::string_view, 29> kSkippedDestinations = {
    "stylesheet", "info",      "pict",        "header",    "headerl",
    "headerr",   "headerf",    "footer",    "footerl",     "footerr",   "footerf",
    "footnote",  "object",     "listtable", "listoverridetable", "rsidtbl", "generator",
    "xmlnstbl",  "themedata",  "colorschememapping", "latentstyles", "datastore", "fldinst",
    "pntxta",    "pntxtb",     "revtbl",    "filetbl",     "objdata",   "nonshppict"};
// clang-format on

// The code page of a font's character set (\fcharsetN); 0: the document's.
int codePageOfCharset(long charset) {
  switch (charset) {
  case 0:
    return 1252;
  case 161:
    return 1253;
  case 162:
    return 1254;
  case 163:
    return 1258;
  case 177:
    return 1255;
  case 178:
    return 1256;
  case 186:
    return 1257;
  case 204:
    return 1251;
  case 222:
    return 874;
  case 238:
    return 1250;
  default:
    return 0;
  }
}

// The 256 characters of a single-byte Windows code page; 1252 from our own table, the others
// through the C library's converter. Bytes it does not know stay U+FFFD.
const std::array<char16_t, 256>& codePageTable(int codePage) {
  static std::map<int, std::unique_ptr<std::array<char16_t, 256>>> tables;
  auto& t = tables[codePage];
  if (t) return *t;
  t = std::make_unique<std::array<char16_t, 256>>();
  for (int b = 0; b < 256; ++b)
    (*t)[b] = static_cast<char16_t>(cp::cp1252ToUnicode(static_cast<std::uint8_t>(b)));
  if (codePage == 1252) return *t;
  const std::string name = "CP" + std::to_string(codePage);
  const iconv_t cd = ::iconv_open("UTF-16LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return *t;
  for (int b = 0x80; b < 256; ++b) {
    char in = static_cast<char>(b);
    char out[4];
    char* ip = &in;
    char* op = out;
    std::size_t il = 1, ol = sizeof out;
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    (*t)[b] = ::iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1) && ol == 2
                  ? static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                          static_cast<unsigned char>(out[1]) << 8)
                  : u'\uFFFD';
  }
  ::iconv_close(cd);
  return *t;
}

class Parser {
public:
  explicit Parser(std::string_view d) : data_(d) {}

  RtfDocument run() {
    doc_.paragraphs.emplace_back();
    while (pos_ < data_.size()) {
      const char c = data_[pos_++];
      switch (c) {
      case '{':
        openGroup();
        break;
      case '}':
        closeGroup();
        break;
      case '\\':
        control();
        break;
      case '\r':
      case '\n':
        break;
      default:
        text(static_cast<unsigned char>(c));
        break;
      }
    }
    return std::move(doc_);
  }

private:
  GroupState& st() { return stack_.back(); }

  void openGroup() {
    if (stack_.size() >= kMaxDepth) {
      ++flattened_;
      return;
    }
    stack_.push_back(stack_.back());
    stack_.back().colorTable = false;
    // Each font of the table is a group of its own: "{\f1\fcharset204 Arial;}".
    if (stack_.back().fontTable) tableFont_ = -1;
    pendingSkip_ = 0;
    // "{\*\dest ...}": a destination we may not know; it is skipped as a whole.
    if (data_.substr(pos_, 2) == "\\*") {
      st().skip = true;
      pos_ += 2;
    }
  }

  void closeGroup() {
    pendingSkip_ = 0;
    if (flattened_ > 0) {
      --flattened_;
      return;
    }
    if (stack_.size() > 1) stack_.pop_back();
  }

  void control() {
    if (pos_ >= data_.size()) return;
    const char c = data_[pos_];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++pos_;
      symbol(c);
      return;
    }
    const std::size_t start = pos_;
    while (pos_ < data_.size() && std::isalpha(static_cast<unsigned char>(data_[pos_])) &&
           pos_ - start < 32)
      ++pos_;
    const std::string_view word = data_.substr(start, pos_ - start);
    bool hasParam = false;
    long param = 0;
    bool negative = false;
    if (pos_ < data_.size() && data_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    for (int digits = 0;
         pos_ < data_.size() && std::isdigit(static_cast<unsigned char>(data_[pos_])); ++pos_) {
      hasParam = true;
      if (++digits <= 10) param = param * 10 + (data_[pos_] - '0');
    }
    if (negative) param = -param;
    if (pos_ < data_.size() && data_[pos_] == ' ') ++pos_;
    word_(word, hasParam, param);
  }

  void symbol(char c) {
    switch (c) {
    case '\'': {
      int v = 0;
      for (int k = 0; k < 2 && pos_ < data_.size(); ++k) {
        const char h = data_[pos_];
        if (!std::isxdigit(static_cast<unsigned char>(h))) break;
        v = v * 16 +
            (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (std::tolower(h) - 'a' + 10));
        ++pos_;
      }
      text(static_cast<unsigned char>(v));
      break;
    }
    case '\\':
    case '{':
    case '}':
      text(static_cast<unsigned char>(c));
      break;
    case '~':
      emit(0x00A0);
      break;
    case '_':
      emit(0x2011);
      break;
    case '\r':
    case '\n':
      paragraph();
      break;
    default:
      break; // \- optional hyphen, \| formula, \: index entry
    }
  }

  void word_(std::string_view w, bool hasParam, long p) {
    GroupState& s = st();
    for (std::string_view d : kSkippedDestinations) {
      if (w == d) {
        s.skip = true;
        return;
      }
    }
    if (w == "fonttbl") {
      s.fontTable = true;
      s.skip = true;
      return;
    }
    if (s.fontTable) {
      if (w == "f" && hasParam) {
        tableFont_ = static_cast<int>(std::clamp<long>(p, 0, 1 << 20));
        fonts_[tableFont_];
      } else if (w == "fcharset" && tableFont_ >= 0) {
        fonts_[tableFont_].codePage = codePageOfCharset(p);
      }
      return;
    }
    if (w == "ansicpg" && hasParam) {
      codePage_ = static_cast<int>(std::clamp<long>(p, 0, 65535));
      return;
    }
    if (w == "cell" || w == "nestcell") {
      emit(u'\t');
      return;
    }
    if (w == "row" || w == "nestrow") {
      paragraph();
      return;
    }
    if (w == "f" && hasParam) {
      s.font = static_cast<int>(std::clamp<long>(p, 0, 1 << 20));
      return;
    }
    if (w == "colortbl") {
      s.colorTable = true;
      s.skip = true;
      colors_.clear();
      return;
    }
    if (s.colorTable) {
      std::uint32_t& rgb = pendingColor_;
      const auto v = static_cast<std::uint32_t>(std::clamp<long>(p, 0, 255));
      if (w == "red")
        rgb = (rgb & 0x00FFFF) | v << 16;
      else if (w == "green")
        rgb = (rgb & 0xFF00FF) | v << 8;
      else if (w == "blue")
        rgb = (rgb & 0xFFFF00) | v;
      colorDefined_ = true;
      return;
    }
    const bool on = !hasParam || p != 0;
    if (w == "par" || w == "sect" || w == "page")
      paragraph();
    else if (w == "line")
      emit(0x2028);
    else if (w == "tab")
      emit(u'\t');
    else if (w == "b")
      s.bold = on;
    else if (w == "i")
      s.italic = on;
    else if (w == "ulnone")
      s.underline = false;
    else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "ulth" || w == "uldash")
      s.underline = on;
    else if (w == "fs")
      s.halfPoints = hasParam && p > 0 && p < 3276 ? static_cast<int>(p) : 24;
    else if (w == "cf")
      s.colorIndex = static_cast<int>(std::clamp<long>(p, 0, 65535));
    else if (w == "plain") {
      s.bold = s.italic = s.underline = false;
      s.halfPoints = 24;
      s.colorIndex = 0;
    } else if (w == "uc")
      s.unicodeSkip = static_cast<int>(std::clamp<long>(p, 0, 16));
    else if (w == "u" && hasParam) {
      emit(static_cast<char16_t>(p < 0 ? p + 65536 : p));
      pendingSkip_ = s.unicodeSkip;
    } else if (w == "emdash")
      emit(0x2014);
    else if (w == "endash")
      emit(0x2013);
    else if (w == "bullet")
      emit(0x2022);
    else if (w == "lquote")
      emit(0x2018);
    else if (w == "rquote")
      emit(0x2019);
    else if (w == "ldblquote")
      emit(0x201C);
    else if (w == "rdblquote")
      emit(0x201D);
    else if (w == "emspace" || w == "enspace")
      emit(u' ');
  }

  void text(unsigned char byte) {
    if (pendingSkip_ > 0) {
      --pendingSkip_;
      return;
    }
    if (st().colorTable) {
      // Each ";" ends an entry; one without colour words is "automatic" (usually entry 0).
      if (byte == ';') {
        colors_.push_back(colorDefined_ ? std::optional<std::uint32_t>(pendingColor_)
                                        : std::nullopt);
        pendingColor_ = 0;
        colorDefined_ = false;
      }
      return;
    }
    if (st().fontTable) {
      // The font's name runs up to the ";" that ends its entry.
      if (tableFont_ >= 0 && fonts_.size() < 4096) {
        FontEntry& f = fonts_[tableFont_];
        if (byte == ';')
          tableFont_ = -1;
        else if (f.name.size() < 256)
          f.name.push_back(static_cast<char>(byte));
      }
      return;
    }
    if (byte < 0x80) return emit(byte);
    int codePage = codePage_;
    if (const auto it = fonts_.find(st().font); it != fonts_.end() && it->second.codePage)
      codePage = it->second.codePage;
    emit(codePageTable(codePage == 0 ? 1252 : codePage)[byte]);
  }

  void emit(char16_t ch) {
    if (st().skip) return;
    const GroupState& s = st();
    std::optional<std::uint32_t> color;
    if (static_cast<std::size_t>(s.colorIndex) < colors_.size())
      color = colors_[static_cast<std::size_t>(s.colorIndex)];
    static const std::string kNoFont;
    const auto font = fonts_.find(s.font);
    const std::string& family = font != fonts_.end() ? font->second.family() : kNoFont;
    auto& runs = doc_.paragraphs.back().runs;
    if (runs.empty() || runs.back().bold != s.bold || runs.back().italic != s.italic ||
        runs.back().underline != s.underline || runs.back().halfPoints != s.halfPoints ||
        runs.back().color != color || runs.back().font != family) {
      runs.push_back({{}, s.bold, s.italic, s.underline, s.halfPoints, color, family});
    }
    runs.back().text.push_back(ch);
  }

  void paragraph() {
    if (st().skip) return;
    doc_.paragraphs.emplace_back();
  }

  std::string_view data_;
  std::size_t pos_ = 0;
  std::vector<GroupState> stack_{GroupState{}};
  std::size_t flattened_ = 0;
  int pendingSkip_ = 0;
  struct FontEntry {
    int codePage = 0; // 0: the document's
    std::string name; // in the document's code page, as written
    mutable std::string utf8;
    const std::string& family() const {
      if (utf8.empty() && !name.empty()) {
        std::string trimmed = name;
        while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
        utf8 = cp::cp1252ToUtf8(trimmed);
      }
      return utf8;
    }
  };
  std::map<int, FontEntry> fonts_;
  int tableFont_ = -1;  // the font table entry being read
  int codePage_ = 1252; // \ansicpgN
  std::vector<std::optional<std::uint32_t>> colors_;
  std::uint32_t pendingColor_ = 0;
  bool colorDefined_ = false;
  RtfDocument doc_;
};

} // namespace

std::u16string RtfDocument::plainText() const {
  std::u16string out;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    if (i) out.push_back(u'\n');
    for (const auto& r : paragraphs[i].runs) out += r.text;
  }
  return out;
}

RtfDocument parseRtf(std::string_view data) { return Parser(data).run(); }

} // namespace quintex
