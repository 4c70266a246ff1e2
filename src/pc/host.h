// What a front end provides underneath the game: time, input delivery, presenting and the speaker.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace korvanex {

// Today's calendar date as the program sees it.
struct CalendarDate {
  int Year = 1994;
  int Month = 11;
  int Day = 1;
};

// The front end's side of the machine. The game never calls a front end directly: the platform
// layer in pc/ (machine.h) does, and the front end feeds keys into the shared keyboard model
// (Keyboard() in machine.h) and presents the shared screens: the graphics framebuffer (Screen() in
// graphics.h) while GraphicsActive(), else the text screen (Text()).
class Host {
 public:
  virtual ~Host() = default;

  // Microseconds since the program started: virtual time headless, the steady clock in a window.
  virtual int64_t NowMicros() = 0;
  // Time of day at the program's start, in microseconds after midnight; the BIOS tick counter
  // counts from it.
  virtual int64_t StartTimeOfDayMicros() = 0;
  // Today's date.
  virtual CalendarDate Today() = 0;

  // Sleep until NowMicros() reaches untilMicros, or, when wakeOnInput, until new input has been
  // delivered to the keyboard model. All input that arrives meanwhile is delivered. The screen is
  // presented when it changed. Never returns before untilMicros unless input woke it.
  virtual void WaitUntil(int64_t untilMicros, bool wakeOnInput) = 0;
  // The program looked for a key and found none. Deliver new input; headless this advances virtual
  // time by 1 ms, a window sleeps briefly when nothing was drawn since the last poll.
  virtual void IdlePoll() = 0;

  // The speaker: a continuous tone of hz (19 and above), or silence for 0.
  virtual void SpeakerTone(int hz) = 0;
  // A burst of speaker clicks (the shot's crackle); any tone has been stopped before.
  virtual void SpeakerClicks(int count) = 0;

  // Show what has been drawn right now, for a picture that is erased again before the program next
  // waits (a window presents at once; headless there is nothing to show).
  virtual void PresentNow() {}

  // A game begins (its level chosen on the title screen) and ends (after the high-score entry it
  // earned); a front end that records runs marks them.
  virtual void GameBegins() {}
  virtual void GameEnded() {}

  // Whether a graphics display can be had; false makes the program end with "VGA fehlt !".
  virtual bool GraphicsAvailable() = 0;
  // The seed the program's random generator starts from ("seeded from the clock"; headless:
  // --seed).
  virtual uint32_t ClockSeed() = 0;
  // A line the program writes on the text screen just before it exits, as UTF-8; front ends also
  // write it to standard error (and a window keeps it readable for a moment).
  virtual void ExitMessage(std::string_view utf8Line) = 0;

  // The store file has just been written; a front end that keeps it somewhere of its own (a
  // browser's storage) saves it there now.
  virtual void StoreFileWritten() {}
  // A problem worth a line on standard error only ("/path/highscores.dat: Permission denied"),
  // never on the screen; written there as "korvanex: " and the line.
  virtual void Diagnostic(std::string_view utf8Line) {
    std::fprintf(stderr, "korvanex: %.*s\n", static_cast<int>(utf8Line.size()), utf8Line.data());
    std::fflush(stderr);
  }
};

}  // namespace korvanex
