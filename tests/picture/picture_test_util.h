#pragma once
// Pictures made at test time by ImageMagick and python3-pil, and their pixels as PIL reads them.
#include "picture/dib.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <span>
#include <string>
#include <vector>

namespace quintex::test {

// Runs a shell command that must succeed.
inline void shell(const std::string& command) {
  int status = -1;
  const std::string out = runCommand(command + " 2>&1", &status);
  ASSERT_EQ(status, 0) << command << "\n" << out;
}

// The system's python with PIL (a pyenv python on the path may lack it).
inline std::string pil() { return "/usr/bin/python3"; }

// RGB bytes of a picture file as PIL decodes it, row by row from the top.
inline std::vector<std::uint8_t> pilRgb(const std::string& path) {
  const std::string hex =
      runCommand(pil() +
                 " -c \"import sys; from PIL import Image; "
                 "sys.stdout.write(Image.open(sys.argv[1]).convert('RGB').tobytes().hex())\" '" +
                 path + "'");
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// RGB bytes of a held picture, for comparing with pilRgb.
inline std::vector<std::uint8_t> dibRgb(const picture::Dib& dib) {
  std::vector<std::uint8_t> bgrx, out;
  picture::toBgrx32(dib, bgrx);
  for (std::size_t i = 0; i + 3 < bgrx.size(); i += 4) {
    out.push_back(bgrx[i + 2]);
    out.push_back(bgrx[i + 1]);
    out.push_back(bgrx[i]);
  }
  return out;
}

inline std::vector<std::uint8_t> bytesOf(const std::string& path) {
  const std::string s = readFile(path);
  return {s.begin(), s.end()};
}

} // namespace quintex::test
