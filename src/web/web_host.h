// The machine under the game in a browser tab: page time, keys, the canvas and Web Audio.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input/key_input.h"
#include "input/key_repeat.h"
#include "pc/host.h"
#include "pc/text_render.h"
#include "picture/shown_picture.h"
#include "web/web_audio.h"
#include "web/web_canvas.h"

namespace korvanex {

class WebHost : public Host {
 public:
  WebHost();
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // After the program ended: shows its last screen (the exit message on the text screen).
  void ShowFinalScreen();

  int64_t NowMicros() override;
  int64_t StartTimeOfDayMicros() override { return startTimeOfDayMicros_; }
  CalendarDate Today() override;
  void WaitUntil(int64_t untilMicros, bool wakeOnInput) override;
  void IdlePoll() override;
  void SpeakerTone(int hz) override;
  void SpeakerClicks(int count) override;
  bool GraphicsAvailable() override { return true; }
  uint32_t ClockSeed() override;
  void ExitMessage(std::string_view utf8Line) override;
  void PresentNow() override;
  void StoreFileWritten() override;

  // A key event as the browser reported it, kept until the program next waits or polls.
  struct KeyEvent {
    bool Down = false;
    bool Repeat = false;
    int Usage = 0;
    std::string Text;  // the character the layout typed, UTF-8; empty for keys without one
    bool CapsLock = false;
  };

  // From the browser's event handlers (they run while the program yields): a key for the game,
  // which answers whether the browser's own action for it is to be prevented; the page lost the
  // keyboard; the page's size changed; a click or a key came (sound may start now).
  bool QueueKey(KeyEvent event);
  void LoseFocus() { focusLost_ = true; }
  void Relayout() { canvas_.Relayout(); }
  void UserGesture() { audio_.Unlock(); }

 private:
  // Puts the page's key, focus, size and pointer handlers on this host, or takes them off.
  void SetEventHandlers(bool on);

  // Delivers the key events that came in since the last call; answers whether input reached the
  // keyboard model.
  bool DeliverInput();
  // Hands control to the browser until the deadline (it runs its events and timers meanwhile).
  void Yield(int64_t deadlineMicros);
  int64_t NextDuty(int64_t nowMicros);
  void PresentIfDue(int64_t nowMicros);

  double startMillis_ = 0;
  int64_t startTimeOfDayMicros_ = 0;
  KeyRepeat repeat_;
  KeyInput keys_;
  std::vector<KeyEvent> pendingKeys_;
  bool focusLost_ = false;
  bool enterSwallowed_ = false;
  WebCanvas canvas_;
  WebAudio audio_;
  TextPicture textPicture_;  // draws again only the cells that look different

  ShownPicture shown_;
  int64_t lastPresentMicros_ = -1000000;
  int64_t lastYieldMicros_ = 0;
  uint64_t idleDrawnVersion_ = 0;
  PictureWatch picture_;
};

}  // namespace korvanex
