#include "viewers/dispatch_table.h"

#include <gtest/gtest.h>

using namespace quintex;

TEST(DispatchTable, EveryExtensionReachesItsEntry) {
  struct Case {
    const char* ext;
    ViewerEntry entry;
    int pictureKind;
  } cases[] = {
      {".htm", ViewerEntry::WebPage, 0},
      {".html", ViewerEntry::WebPage, 0},
      {".shtm", ViewerEntry::WebPage, 0},
      {".mht", ViewerEntry::WebPage, 0},
      {".shtml", ViewerEntry::WebPage, 0},
      {".xls", ViewerEntry::OleDocument, 0},
      {".ppt", ViewerEntry::OleDocument, 0},
      {".pps", ViewerEntry::OleDocument, 0},
      {".doc", ViewerEntry::OleDocument, 0},
      {".dot", ViewerEntry::OleDocument, 0},
      {".gif", ViewerEntry::Picture, 1},
      {".ico", ViewerEntry::Picture, 5},
      {".wmf", ViewerEntry::Picture, 6},
      {".emf", ViewerEntry::Picture, 6},
      {".png", ViewerEntry::Picture, 4},
      {".bmp", ViewerEntry::Picture, 3},
      {".jpg", ViewerEntry::Picture, 2},
      {".jpeg", ViewerEntry::Picture, 2},
      {".rtf", ViewerEntry::RichText, 0},
      {".pdf", ViewerEntry::Pdf, 0},
      {".swf", ViewerEntry::Flash, 0},
      {".dat", ViewerEntry::Media, 0},
      {".mid", ViewerEntry::Media, 0},
      {".midi", ViewerEntry::Media, 0},
      {".mp3", ViewerEntry::Media, 0},
      {".wav", ViewerEntry::Media, 0},
      {".avi", ViewerEntry::Media, 0},
      {".wmv", ViewerEntry::Media, 0},
      {".asf", ViewerEntry::Media, 0},
      {".wma", ViewerEntry::Media, 0},
      {".mpeg", ViewerEntry::Media, 0},
      {".mpg", ViewerEntry::Media, 0},
      {".rm", ViewerEntry::StreamingAudio, 0},
      {".ram", ViewerEntry::StreamingAudio, 0},
      {".ra", ViewerEntry::StreamingAudio, 0},
      {".exe", ViewerEntry::PeReport, 0},
      {".dll", ViewerEntry::PeReport, 0},
      {".ocx", ViewerEntry::PeReport, 0},
      {".zip", ViewerEntry::Archive, 0},
      {".rar", ViewerEntry::Archive, 0},
      {".arc", ViewerEntry::Archive, 0},
      {".ace", ViewerEntry::Archive, 0},
      {".arj", ViewerEntry::Archive, 0},
      {".bh", ViewerEntry::Archive, 0},
      {".cab", ViewerEntry::Archive, 0},
      {".tgz", ViewerEntry::Archive, 0},
      {".gz", ViewerEntry::Archive, 0},
      {".z", ViewerEntry::Archive, 0},
      {".jar", ViewerEntry::Archive, 0},
      {".lzh", ViewerEntry::Archive, 0},
      {".lha", ViewerEntry::Archive, 0},
      {".sfx", ViewerEntry::Archive, 0},
      {".tar", ViewerEntry::Archive, 0},
      {".zoo", ViewerEntry::Archive, 0},
      {".txt", ViewerEntry::Text, 0},
      {"", ViewerEntry::Text, 0},
      {".tiff", ViewerEntry::Picture, 7},
      {".htmlx", ViewerEntry::Text, 0}, // whole extensions only
  };
  for (const Case& c : cases) {
    const Dispatch d = dispatchFor(c.ext);
    EXPECT_EQ(d.entry, c.entry) << c.ext;
    EXPECT_EQ(d.pictureKind, c.pictureKind) << c.ext;
  }
}

TEST(DispatchTable, ExtensionIsTheLowerCasedTailFromTheLastDotOfTheName) {
  struct Case {
    const char* path;
    const char* ext;
  } cases[] = {
      {"/a/photo.JPEG", ".jpeg"}, {"/a/archive.tar.gz", ".gz"}, {"/a/ARCHIVE.ZIP", ".zip"},
      {"/a/noext", ""},           {"/a.d/noext", ""},           {"/a/.bashrc", ".bashrc"},
      {"/a/trailing.", "."},
  };
  for (const Case& c : cases) EXPECT_EQ(lowerExtension(c.path), c.ext) << c.path;
}
