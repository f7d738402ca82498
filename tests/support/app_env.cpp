#include "support/app_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>

namespace quintex::test {

void AppEnvTest::SetUp() {
  namespace fs = std::filesystem;
  fs::copy(QUINTEX_SOURCE_DATA_DIR, temp_.path() / "data", fs::copy_options::recursive);
  fs::create_directories(temp_.path() / "config");
  fs::create_directories(temp_.path() / "work");
  qputenv("QUINTEX_DATA_DIR", QFile::encodeName(dataDir()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
}

QString AppEnvTest::dataDir() const {
  return QString::fromStdString((temp_.path() / "data").string());
}
QString AppEnvTest::configHome() const {
  return QString::fromStdString((temp_.path() / "config").string());
}
QString AppEnvTest::work() const {
  return QString::fromStdString((temp_.path() / "work").string());
}

void AppEnvTest::writeDataFile(const QString& relative, const QByteArray& bytes) const {
  const QString p = dataFile(relative);
  QDir().mkpath(QFileInfo(p).path());
  QFile f(p);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

} // namespace quintex::test
