#include "dispatch_table.h"

#include <algorithm>
#include <initializer_list>

namespace quintex {
namespace {

struct Row {
  std::initializer_list<std::string_view> extensions;
  Dispatch dispatch;
};

// Order matters: the first row holding the extension wins.
const Row kTable[] = {
    {{".htm", ".html", ".shtm", ".mht", ".shtml"}, {ViewerEntry::WebPage}},
    {{".xls", ".ppt", ".pps", ".doc", ".dot"}, {ViewerEntry::OleDocument}},
    {{".gif"}, {ViewerEntry::Picture, 1}},
    {{".ico"}, {ViewerEntry::Picture, 5}},
    {{".wmf", ".emf"}, {ViewerEntry::Picture, 6}},
    {{".png"}, {ViewerEntry::Picture, 4}},
    {{".bmp"}, {ViewerEntry::Picture, 3}},
    {{".jpg", ".jpeg"}, {ViewerEntry::Picture, 2}},
    // Read through Qt's image plug-ins.
    {{".webp", ".tif", ".tiff", ".svg"}, {ViewerEntry::Picture, 7}},
    {{".rtf"}, {ViewerEntry::RichText}},
    {{".pdf"}, {ViewerEntry::Pdf}},
    {{".swf"}, {ViewerEntry::Flash}},
    {{".dat", ".mid", ".midi", ".mp3", ".wav", ".avi", ".wmv", ".asf", ".wma", ".mpeg", ".mpg"},
     {ViewerEntry::Media}},
    {{".rm", ".ram", ".ra"}, {ViewerEntry::StreamingAudio}},
    {{".exe", ".dll", ".ocx"}, {ViewerEntry::PeReport}},
    {{".zip", ".rar", ".arc", ".ace", ".arj", ".bh", ".cab", ".tgz", ".gz", ".z", ".jar", ".lzh",
      ".lha", ".sfx", ".tar", ".zoo"},
     {ViewerEntry::Archive}},
};

} // namespace

std::string lowerExtension(std::string_view path) {
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(name.substr(dot));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return ext;
}

Dispatch dispatchFor(std::string_view lowerExt) {
  for (const Row& r : kTable)
    if (std::find(r.extensions.begin(), r.extensions.end(), lowerExt) != r.extensions.end())
      return r.dispatch;
  return {ViewerEntry::Text};
}

const char* entryName(ViewerEntry e) {
  switch (e) {
  case ViewerEntry::WebPage:
    return "ShowWebPage";
  case ViewerEntry::OleDocument:
    return "ShowOleDocument";
  case ViewerEntry::Picture:
    return "ShowPicture";
  case ViewerEntry::RichText:
    return "ShowRichText";
  case ViewerEntry::Pdf:
    return "ShowPdf";
  case ViewerEntry::Flash:
    return "ShowFlash";
  case ViewerEntry::Media:
    return "PlayMedia";
  case ViewerEntry::StreamingAudio:
    return "ShowStreamingAudio";
  case ViewerEntry::PeReport:
    return "ShowPeReport";
  case ViewerEntry::Archive:
    return "ShowArchive";
  case ViewerEntry::Text:
    return "ShowAsText";
  }
  return "";
}

} // namespace quintex
