#include "rtf_reader.h"

#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace quintex {
namespace {

constexpr std::size_t kMaxDepth = 4096;

struct GroupState {
  bool bold = false, italic = false, underline = false;
  int halfPoints = 24;
  int colorIndex = 0;
  int unicodeSkip = 1; // \ucN
  bool skip = false;   // inside a destination that shows nothing
  bool colorTable = false;
};

// clang-format off
constexpr std::array<std::string_view, 30> kSkippedDestinations = {
    "fonttbl",   "stylesheet", "info",      "pict",        "header",    "headerl",
    "headerr",   "headerf",    "footer",    "footerl",     "footerr",   "footerf",
    "footnote",  "object",     "listtable", "listoverridetable", "rsidtbl", "generator",
    "xmlnstbl",  "themedata",  "colorschememapping", "latentstyles", "datastore", "fldinst",
    "pntxta",    "pntxtb",     "revtbl",    "filetbl",     "objdata",   "nonshppict"};
// clang-format on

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
    emit(static_cast<char16_t>(cp::cp1252ToUnicode(byte)));
  }

  void emit(char16_t ch) {
    if (st().skip) return;
    const GroupState& s = st();
    std::optional<std::uint32_t> color;
    if (static_cast<std::size_t>(s.colorIndex) < colors_.size())
      color = colors_[static_cast<std::size_t>(s.colorIndex)];
    auto& runs = doc_.paragraphs.back().runs;
    if (runs.empty() || runs.back().bold != s.bold || runs.back().italic != s.italic ||
        runs.back().underline != s.underline || runs.back().halfPoints != s.halfPoints ||
        runs.back().color != color) {
      runs.push_back({{}, s.bold, s.italic, s.underline, s.halfPoints, color});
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
