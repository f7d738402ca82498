#include "platform/ini_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace quintex;

TEST(IniFile, ReadsLikeWindows) {
  test::TempDir dir;
  const auto p = dir.write("c.ini",
                           "; comment\r\n[Other]\r\nSortBy=7\r\n[iniparas]\r\n"
                           "  sortby = 3 \r\nLayout=abc\r\nFilter=\r\nIniDir=\"/home/x y/\"\r\n"
                           "Big=99999999999\r\nNeg=-2\r\n");
  const IniFile ini(p);
  EXPECT_EQ(ini.readInteger("IniParas", "SortBy", 0), 3); // names without case
  EXPECT_EQ(ini.readInteger("IniParas", "Layout", 1), 1); // not a number
  EXPECT_EQ(ini.readInteger("IniParas", "Filter", 5), 5); // empty
  EXPECT_EQ(ini.readInteger("IniParas", "Big", 4), 4);    // out of range
  EXPECT_EQ(ini.readInteger("IniParas", "Neg", 0), -2);
  EXPECT_EQ(ini.readInteger("IniParas", "Missing", 9), 9);
  EXPECT_EQ(ini.readString("IniParas", "IniDir", ""), "/home/x y/");
  EXPECT_EQ(ini.readInteger("Nowhere", "SortBy", 1), 1);
}

TEST(IniFile, WritesInPlaceAppendsNewKeysAndKeepsOtherLines) {
  test::TempDir dir;
  const auto p = dir.write("c.ini", "; keep me\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
  IniFile ini(p);
  ini.writeInteger("a", "X", 5);
  ini.writeString("A", "z", "new");
  ini.writeString("C", "w", "c");
  ini.save();
  EXPECT_EQ(test::readFile(p),
            "; keep me\r\n[A]\r\nx=5\r\nz=new\r\n\r\n[B]\r\ny=2\r\n[C]\r\nw=c\r\n");
}

TEST(IniFile, SaveCreatesAMissingFile) {
  test::TempDir dir;
  IniFile ini(dir.file("new.ini"));
  ini.writeInteger("IniParas", "SortBy", 2);
  ini.save();
  EXPECT_EQ(IniFile(dir.file("new.ini")).readInteger("IniParas", "SortBy", 0), 2);
}
