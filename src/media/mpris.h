#pragma once
// The desktop's media keys and sound menu: an MPRIS2 service on the user's session bus
// (org.mpris.MediaPlayer2.quintex). Stop and Next reach the window through the hooks; the
// metadata names the file that plays.
#include <QObject>
#include <QString>
#include <functional>

namespace quintex::media {

struct MprisHooks {
  std::function<void()> stop;
  std::function<void()> next;
  // Plays the file opened last again (after Stop).
  std::function<void()> play;
  std::function<bool()> canGoNext;
  // The file that plays (empty when none) and whether it plays now.
  std::function<QString()> playingFile;
  std::function<bool()> playing;
  std::function<void()> raise;
};

class MprisService : public QObject {
  Q_OBJECT
public:
  MprisService(MprisHooks hooks, QObject* parent);
  ~MprisService() override;
  // Whether the service is on the bus (there may be no session bus).
  bool registered() const { return registered_; }
  QString serviceName() const { return serviceName_; }
  // The playing state or file changed: listeners are told.
  void changed();

  const MprisHooks& hooks() const { return hooks_; }

private:
  MprisHooks hooks_;
  bool registered_ = false;
  QString serviceName_;
};

} // namespace quintex::media
