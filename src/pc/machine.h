// The machine as the game sees it: keys, flag byte, tick counter, delays, speaker, text screen.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/text_screen.h"

namespace korvanex {

// The BIOS tick rate: 1 193 182 / 65 536 ticks a second; the counter wraps at midnight.
inline constexpr int64_t TickRateNumerator = 1193182;
inline constexpr int64_t TickRateDenominator = 65536;
inline constexpr uint32_t TicksPerDay = 1573040;

// Connects the machine to a front end for one run and resets the keyboard, text screen and speaker.
// The host must outlive the run; DetachHost ends it.
// Without an attached host nothing crashes: time stands at 0, no key ever comes, waits return at
// once, the speaker is silent.
void AttachHost(Host& host);
void DetachHost();
Host* AttachedHost();

// The shared keyboard model (front ends feed it) and text screen (front ends present it).
KeyboardModel& Keyboard();
TextScreen& Text();

// Keyboard: true while a byte is waiting (a poll that finds none lets the host sleep or advance
// time); the next byte, waiting for one when none is there (0 and then the scan code for keys
// without a character).
bool KeyPressed();
uint8_t ReadKey();
// Throws away every waiting key.
void DiscardKeys();

// The keyboard-flag byte (bits in keyboard.h).
uint8_t KeyFlags();
void SetKeyFlags(uint8_t flags);

// The BIOS tick counter, 18.2 a second, starting at the time of day and wrapping at midnight.
uint32_t TickCount();
// Ticks since the program started (does not wrap); the headless runner's TICK.
int64_t TicksSinceStart();
// The same for a host whose start time of day and clock reading are given.
int64_t TicksSinceStartAt(int64_t startTimeOfDayMicros, int64_t nowMicros);
// The host's microsecond at which the given tick since start begins: the first moment the
// un-wrapped counter reaches its start value plus `ticksSinceStart` (0 for the start tick).
int64_t TickStartMicros(int64_t ticksSinceStart);
// The same for a host whose start time of day is given; ticks too far off for the clock begin at
// its end.
int64_t TickStartMicrosAt(int64_t startTimeOfDayMicros, int64_t ticksSinceStart);

// Waits ms milliseconds (sleeps; headless advances virtual time).
void Delay(uint32_t ms);
// Sleeps until the tick counter has advanced by `ticks`, or earlier as soon as stopEarly() answers
// true (it is asked before sleeping and after every tick and every input event).
void WaitTicks(uint32_t ticks, const std::function<bool()>& stopEarly);
// The frame pacing wait: sleeps while the tick counter is below `deadline` and above 100.
void WaitForTick(uint32_t deadline);

// The speaker: hz of 19 or more starts or retunes a tone; 18 and below leave it as it is.
void Sound(uint32_t hz);
void NoSound();
// A burst of count clicks of the speaker's data line; stops a sounding tone first.
void SpeakerClicks(int count);
// The tone now sounding, 0 when silent.
int SpeakerFrequency();

// Shows the screen as drawn so far at once (see Host::PresentNow).
void PresentScreen();

// Tells the host that a game begins, and that the game begun last has ended (once; nothing when
// no game is open).
void MarkGameBegins();
void MarkGameEnded();

// What the game is doing, as far as a front end's own input needs to know it: a turn running (not
// paused), the title screen waiting for a level, or anything else (intro, announcements, pause,
// end box, bonus screen, name entry). Front ends learn it here and never look at the screens.
enum class PlayPhase : uint8_t { Other, TitleScreen, TurnRunning };
// The game says what it does now; `turnPlayer` is the player whose turn it is (0 or 1).
void SetPlayPhase(PlayPhase phase, int turnPlayer = 0);
PlayPhase CurrentPlayPhase();
int TurnPlayer();
// The player typing the name for his score now (0 or 1), -1 while nobody does (the net game lets
// that player's keyboard type it).
void SetNameEntryPlayer(int player);
int NameEntryPlayer();
// A front end whose window lost the keyboard asks whether it may pause the game: true while a turn
// runs, and then only once (the phase becomes Other until the game sets it again), so that a
// second Esc never gives up the ships. The front end then types Esc.
bool TakeFocusPause();

// Tells the host that the store file has just been written (see Host::StoreFileWritten).
void StoreFileWritten();

// Today's date from the system clock.
CalendarDate Today();

// Text screen operations at the cursor (see TextScreen).
void ClrScr();
void GotoXY(int column, int row);
void TextColor(int colour);
void WriteText(std::string_view cp437);
void WriteLine(std::string_view cp437);
void HideCursor();
void ShowCursor();
// Writes a line on the text screen just before the program exits; the host also reports it.
void WriteExitLine(std::string_view cp437);
// For a front end that keeps the exit lines readable for a while: the text screen cleared and
// the lines the program wrote just before it exited written again from the top left corner, so
// they do not stand among the intro's leftovers.
void ShowExitLinesAlone();
// Reports a problem on standard error only (through the host when one is attached), as UTF-8.
void WriteDiagnostic(std::string_view utf8Line);

}  // namespace korvanex
