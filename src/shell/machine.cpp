// Placeholder until the machine layer lands.
#include "shell/machine.h"

namespace korvanex {
namespace {
// Holds the attached host and the single keyboard and text screen that callers share by reference.
// The host is borrowed, not owned: it must outlive its attachment, and AttachedHost gives null
// before AttachHost and after DetachHost. Input, clock, sound and text calls return at once with
// fixed values or no effect.
Host* host = nullptr;
KeyboardModel keyboard;
TextScreen text;
}  // namespace

void AttachHost(Host& h) { host = &h; }
void DetachHost() { host = nullptr; }
Host* AttachedHost() { return host; }
KeyboardModel& Keyboard() { return keyboard; }
TextScreen& Text() { return text; }
bool KeyPressed() { return false; }
uint8_t ReadKey() { return 27; }
void DiscardKeys() {}
uint8_t KeyFlags() { return 0; }
void SetKeyFlags(uint8_t) {}
uint32_t TickCount() { return 0; }
int64_t TicksSinceStart() { return 0; }
void Delay(uint32_t) {}
void WaitTicks(uint32_t, const std::function<bool()>&) {}
void WaitForTick(uint32_t) {}
void Sound(uint32_t) {}
void NoSound() {}
void SpeakerClicks(int) {}
int SpeakerFrequency() { return 0; }
CalendarDate Today() { return {}; }
void ClrScr() {}
void GotoXY(int, int) {}
void TextColor(int) {}
void WriteText(std::string_view) {}
void WriteLine(std::string_view) {}
void HideCursor() {}
void ShowCursor() {}
void WriteExitLine(std::string_view) {}

}  // namespace korvanex
