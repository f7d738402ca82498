#pragma once
// What the Stop command needs of any player of the window (the media player, and the streaming
// audio and Flash hosts): whether it plays, and stopping it.
namespace quintex::media {

class PlayerControl {
public:
  virtual ~PlayerControl() = default;
  virtual bool isPlaying() const = 0;
  virtual void stop() = 0;
};

} // namespace quintex::media
