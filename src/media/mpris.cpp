#include "mpris.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QUrl>
#include <QVariantMap>
#include <QStringList>

namespace quintex::media {
namespace {

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");

class RootAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_PROPERTY(bool CanQuit READ no)
  Q_PROPERTY(bool CanRaise READ yes)
  Q_PROPERTY(bool HasTrackList READ no)
  Q_PROPERTY(QString Identity READ identity)
  Q_PROPERTY(QString DesktopEntry READ desktopEntry)
  Q_PROPERTY(QStringList SupportedUriSchemes READ none)
  Q_PROPERTY(QStringList SupportedMimeTypes READ none)
public:
  RootAdaptor(MprisService* s) : QDBusAbstractAdaptor(s), s_(s) {}
  bool no() const { return false; }
  bool yes() const { return true; }
  QString identity() const { return QStringLiteral("Quintex"); }
  QString desktopEntry() const { return QStringLiteral("quintex"); }
  QStringList none() const { return {}; }
public slots:
  void Raise() {
    if (s_->hooks().raise) s_->hooks().raise();
  }
  void Quit() {}

private:
  MprisService* s_;
};

class PlayerAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
  Q_PROPERTY(QVariantMap Metadata READ metadata)
  Q_PROPERTY(double Rate READ one)
  Q_PROPERTY(double MinimumRate READ one)
  Q_PROPERTY(double MaximumRate READ one)
  Q_PROPERTY(double Volume READ one)
  Q_PROPERTY(qlonglong Position READ zero)
  Q_PROPERTY(bool CanGoNext READ canGoNext)
  Q_PROPERTY(bool CanGoPrevious READ no)
  Q_PROPERTY(bool CanPlay READ yes)
  Q_PROPERTY(bool CanPause READ no)
  Q_PROPERTY(bool CanSeek READ no)
  Q_PROPERTY(bool CanControl READ yes)
public:
  PlayerAdaptor(MprisService* s) : QDBusAbstractAdaptor(s), s_(s) {}
  QString playbackStatus() const {
    return s_->hooks().playing && s_->hooks().playing() ? QStringLiteral("Playing")
                                                        : QStringLiteral("Stopped");
  }
  QVariantMap metadata() const {
    const QString file = s_->hooks().playingFile ? s_->hooks().playingFile() : QString();
    if (file.isEmpty()) return {};
    QVariantMap m;
    m.insert(QStringLiteral("mpris:trackid"),
             QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/quintex/track/current"))));
    m.insert(QStringLiteral("xesam:url"), QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded));
    m.insert(QStringLiteral("xesam:title"), file.section('/', -1));
    return m;
  }
  double one() const { return 1.0; }
  qlonglong zero() const { return 0; }
  bool no() const { return false; }
  bool yes() const { return true; }
  bool canGoNext() const { return s_->hooks().canGoNext && s_->hooks().canGoNext(); }
public slots:
  void Stop() {
    if (s_->hooks().stop) s_->hooks().stop();
  }
  void Next() {
    if (s_->hooks().next) s_->hooks().next();
  }
  void Previous() {}
  void Pause() {}
  void PlayPause() {
    if (playbackStatus() != QLatin1String("Playing")) Play();
  }
  void Play() {
    if (s_->hooks().play) s_->hooks().play();
  }
  void Seek(qlonglong) {}
  void SetPosition(const QDBusObjectPath&, qlonglong) {}
  void OpenUri(const QString&) {}

private:
  MprisService* s_;
};

} // namespace

MprisService::MprisService(MprisHooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)) {
  new RootAdaptor(this);
  new PlayerAdaptor(this);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  serviceName_ = QStringLiteral("org.mpris.MediaPlayer2.quintex");
  // A second window of the program takes a name of its own.
  if (!bus.registerService(serviceName_)) {
    serviceName_ += QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
    if (!bus.registerService(serviceName_)) return;
  }
  registered_ = bus.registerObject(kPath, this, QDBusConnection::ExportAdaptors);
}

MprisService::~MprisService() {
  if (!registered_) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterObject(kPath);
  bus.unregisterService(serviceName_);
}

void MprisService::changed() {
  if (!registered_) return;
  QDBusMessage signal =
      QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                 QStringLiteral("PropertiesChanged"));
  const auto* player = findChild<PlayerAdaptor*>();
  QVariantMap props;
  props.insert(QStringLiteral("PlaybackStatus"), player->playbackStatus());
  props.insert(QStringLiteral("Metadata"), player->metadata());
  signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << props << QStringList();
  QDBusConnection::sessionBus().send(signal);
}

} // namespace quintex::media

#include "mpris.moc"
