// The machine layer over the attached host: keys, flags, BIOS clock, waits, speaker, text.
#include "pc/machine.h"

#include <cstdio>

#include <algorithm>
#include <climits>
#include <limits>
#include <string>
#include <vector>

#include "pc/cp437.h"

namespace korvanex {
namespace {

constexpr int64_t MicrosPerSecond = 1000000;
// A wait for a key sleeps at most this long before it looks again.
constexpr int64_t KeyWaitMicros = MicrosPerSecond;
// What ReadKey answers when no host can ever deliver a key: Esc, which leaves every screen.
constexpr uint8_t NoKeyAnswer = 27;

Host* host = nullptr;
KeyboardModel keyboard;
TextScreen text;
int speakerHz = 0;
bool gameOpen = false;
PlayPhase playPhase = PlayPhase::Other;
int turnPlayer = 0;
int nameEntryPlayer = -1;
std::vector<std::string> exitLines;  // code page 437, as the program wrote them

__extension__ typedef __int128 Wide;

// Times and ticks this far from 0 (about 50 and 85 days) keep the products below in 64 bits,
// where the same arithmetic is exact and much cheaper than in 128.
constexpr int64_t NarrowMicros = int64_t{1} << 42;
constexpr int64_t NarrowTicks = int64_t{1} << 27;

template <typename Int>
int64_t AbsoluteTickIn(int64_t timeOfDayMicros) {
  const Int scaled = static_cast<Int>(timeOfDayMicros) * TickRateNumerator;
  const Int divisor = static_cast<Int>(TickRateDenominator) * MicrosPerSecond;
  Int tick = scaled / divisor;
  if (scaled % divisor < 0) --tick;  // floor for times before midnight
  return static_cast<int64_t>(tick);
}

// The un-wrapped BIOS tick running at the given time of day (which may lie beyond midnight).
int64_t AbsoluteTick(int64_t timeOfDayMicros) {
  if (timeOfDayMicros > -NarrowMicros && timeOfDayMicros < NarrowMicros) {
    return AbsoluteTickIn<int64_t>(timeOfDayMicros);
  }
  return AbsoluteTickIn<Wide>(timeOfDayMicros);
}

// The time of day a host's clock reading stands for: its start plus the reading, held within 64
// bits whatever a host (or a record played back) answers.
int64_t TimeOfDayAt(int64_t startTimeOfDayMicros, int64_t nowMicros) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(startTimeOfDayMicros, nowMicros, &sum)) return sum;
  return nowMicros > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// The un-wrapped tick at a host's start, which every conversion between ticks since start and
// microseconds asks for: worked out again only when the start differs from the one before (a
// host's start never changes). Each thread keeps its own, so that runs on two threads cannot mix.
int64_t StartTick(int64_t startTimeOfDayMicros) {
  thread_local int64_t start = 0;
  thread_local int64_t tick = 0;  // the tick at 0 is 0
  if (startTimeOfDayMicros != start) {
    tick = AbsoluteTick(startTimeOfDayMicros);
    start = startTimeOfDayMicros;
  }
  return tick;
}

// The first microsecond m with floor(m * N / (D * 10^6)) = absolute: ceil(absolute * D * 10^6 /
// N).
template <typename Int>
Int TickStartIn(Int absolute) {
  const Int scaled = absolute * TickRateDenominator * MicrosPerSecond;
  Int begin = scaled / TickRateNumerator;
  if (scaled % TickRateNumerator > 0) ++begin;
  return begin;
}

void TellSpeaker(int hz) {
  if (hz == speakerHz) return;
  speakerHz = hz;
  host->SpeakerTone(hz);
}

}  // namespace

void AttachHost(Host& h) {
  host = &h;
  keyboard.Reset();
  text.Reset();
  exitLines.clear();
  speakerHz = 0;
  gameOpen = false;
  playPhase = PlayPhase::Other;
  turnPlayer = 0;
  nameEntryPlayer = -1;
}

void DetachHost() {
  host = nullptr;
  speakerHz = 0;
  gameOpen = false;
}

Host* AttachedHost() {
  return host;
}
KeyboardModel& Keyboard() {
  return keyboard;
}
TextScreen& Text() {
  return text;
}

bool KeyPressed() {
  if (keyboard.HasByte()) return true;
  if (!host) return false;
  host->IdlePoll();
  return keyboard.HasByte();
}

uint8_t ReadKey() {
  while (!keyboard.HasByte()) {
    if (!host) return NoKeyAnswer;
    host->WaitUntil(host->NowMicros() + KeyWaitMicros, true);
  }
  return keyboard.ReadByte();
}

void DiscardKeys() {
  while (keyboard.HasByte()) keyboard.ReadByte();
}

uint8_t KeyFlags() {
  return keyboard.Flags();
}
void SetKeyFlags(uint8_t flags) {
  keyboard.SetFlags(flags);
}

uint32_t TickCount() {
  if (!host) return 0;
  const int64_t tick = AbsoluteTick(TimeOfDayAt(host->StartTimeOfDayMicros(), host->NowMicros()));
  const int64_t wrapped = tick % TicksPerDay;
  return static_cast<uint32_t>(wrapped < 0 ? wrapped + TicksPerDay : wrapped);
}

int64_t TicksSinceStart() {
  if (!host) return 0;
  const int64_t start = host->StartTimeOfDayMicros();
  return TicksSinceStartAt(start, host->NowMicros());
}

int64_t TicksSinceStartAt(int64_t startTimeOfDayMicros, int64_t nowMicros) {
  const Wide ticks = Wide{AbsoluteTick(TimeOfDayAt(startTimeOfDayMicros, nowMicros))} -
                     StartTick(startTimeOfDayMicros);
  return static_cast<int64_t>(std::clamp<Wide>(ticks, std::numeric_limits<int64_t>::min(),
                                               std::numeric_limits<int64_t>::max()));
}

int64_t TickStartMicros(int64_t ticksSinceStart) {
  if (!host) return 0;
  return TickStartMicrosAt(host->StartTimeOfDayMicros(), ticksSinceStart);
}

int64_t TickStartMicrosAt(int64_t startTimeOfDayMicros, int64_t ticksSinceStart) {
  if (ticksSinceStart <= 0) return 0;
  const int64_t start = startTimeOfDayMicros;
  const Wide absolute = Wide{StartTick(start)} + ticksSinceStart;
  if (absolute > -NarrowTicks && absolute < NarrowTicks) {
    return TickStartIn<int64_t>(static_cast<int64_t>(absolute)) - start;
  }
  const Wide begin = TickStartIn<Wide>(absolute) - start;
  return begin > std::numeric_limits<int64_t>::max() ? std::numeric_limits<int64_t>::max()
                                                     : static_cast<int64_t>(begin);
}

void Delay(uint32_t ms) {
  if (!host) return;
  host->WaitUntil(host->NowMicros() + int64_t{ms} * 1000, false);
}

void WaitTicks(uint32_t ticks, const std::function<bool()>& stopEarly) {
  if (!host) return;
  const int64_t target = TicksSinceStart() + ticks;
  for (;;) {
    if (TicksSinceStart() >= target) return;
    if (stopEarly && stopEarly()) return;
    host->WaitUntil(TickStartMicros(TicksSinceStart() + 1), true);
  }
}

void WaitForTick(uint32_t deadline) {
  if (!host) return;
  for (;;) {
    const uint32_t tick = TickCount();
    if (tick >= deadline || tick <= 100) return;
    host->WaitUntil(TickStartMicros(TicksSinceStart() + 1), true);
  }
}

void Sound(uint32_t hz) {
  if (!host || hz < 19) return;
  TellSpeaker(static_cast<int>(std::min<uint32_t>(hz, INT_MAX)));
}

void NoSound() {
  if (host) TellSpeaker(0);
}

void SpeakerClicks(int count) {
  if (!host) return;
  TellSpeaker(0);
  host->SpeakerClicks(count);
}

int SpeakerFrequency() {
  return speakerHz;
}

void PresentScreen() {
  if (host) host->PresentNow();
}

void MarkGameBegins() {
  gameOpen = true;
  if (host) host->GameBegins();
}

void MarkGameEnded() {
  if (!gameOpen) return;
  gameOpen = false;
  if (host) host->GameEnded();
}

void SetPlayPhase(PlayPhase phase, int player) {
  playPhase = phase;
  turnPlayer = player;
}

PlayPhase CurrentPlayPhase() {
  return playPhase;
}

int TurnPlayer() {
  return turnPlayer;
}

void SetNameEntryPlayer(int player) {
  nameEntryPlayer = player;
}

int NameEntryPlayer() {
  return nameEntryPlayer;
}

bool TakeFocusPause() {
  if (playPhase != PlayPhase::TurnRunning) return false;
  playPhase = PlayPhase::Other;
  return true;
}

void StoreFileWritten() {
  if (host) host->StoreFileWritten();
}

CalendarDate Today() {
  return host ? host->Today() : CalendarDate{};
}

void ClrScr() {
  text.ClrScr();
}
void GotoXY(int column, int row) {
  text.GotoXY(column, row);
}
void TextColor(int colour) {
  text.TextColor(colour);
}
void WriteText(std::string_view cp437) {
  text.Write(cp437);
}
void WriteLine(std::string_view cp437) {
  text.WriteLine(cp437);
}
void HideCursor() {
  text.HideCursor();
}
void ShowCursor() {
  text.ShowCursor();
}

void WriteExitLine(std::string_view cp437) {
  text.WriteLine(cp437);
  exitLines.emplace_back(cp437);
  if (host) host->ExitMessage(Cp437ToUtf8(cp437));
}

void ShowExitLinesAlone() {
  if (exitLines.empty()) return;
  text.ClrScr();
  for (const std::string& line : exitLines) text.WriteLine(line);
}

void WriteDiagnostic(std::string_view utf8Line) {
  if (host) {
    host->Diagnostic(utf8Line);
  } else {
    std::fprintf(stderr, "korvanex: %.*s\n", static_cast<int>(utf8Line.size()), utf8Line.data());
  }
}

}  // namespace korvanex
