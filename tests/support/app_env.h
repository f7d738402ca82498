#pragma once
// For tests of the Qt shell: a private data folder (a copy of data/) and a private settings
// store, so that tests never touch the build tree or the user's files and can run in parallel.
#include "support/temp_dir.h"

#include <QString>
#include <gtest/gtest.h>

namespace quintex::test {

class AppEnvTest : public ::testing::Test {
protected:
  void SetUp() override;
  QString dataDir() const;    // $QUINTEX_DATA_DIR of this test
  QString configHome() const; // $XDG_CONFIG_HOME of this test
  QString work() const;       // a scratch folder for the test's own files
  QString dataFile(const QString& relative) const { return dataDir() + "/" + relative; }
  void writeDataFile(const QString& relative, const QByteArray& bytes) const;

  TempDir temp_;
};

} // namespace quintex::test
