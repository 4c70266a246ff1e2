// Placeholder until the virtual platform lands.
#include "headless/virtual_host.h"

namespace korvanex {

VirtualHost::VirtualHost() : VirtualHost(Options{}) {}
VirtualHost::VirtualHost(Options options) : options_(options) {}
void VirtualHost::Schedule(ScriptEvent event) { events_.push_back(std::move(event)); }
void VirtualHost::PressAt(int64_t tick, Key key) { Schedule({tick, ScriptEvent::Action::Press, key, {}}); }
void VirtualHost::DownAt(int64_t tick, Key key) { Schedule({tick, ScriptEvent::Action::Down, key, {}}); }
void VirtualHost::UpAt(int64_t tick, Key key) { Schedule({tick, ScriptEvent::Action::Up, key, {}}); }
void VirtualHost::TypeAt(int64_t tick, std::string text) {
  Schedule({tick, ScriptEvent::Action::Type, Key::None, std::move(text)});
}
void VirtualHost::ToggleAt(int64_t tick, Key key) { Schedule({tick, ScriptEvent::Action::Toggle, key, {}}); }
void VirtualHost::StopAtTick(int64_t tick) { stopTick_ = tick; }
void VirtualHost::OnWait(std::function<void(int64_t)> hook) { waitHooks_.push_back(std::move(hook)); }
int64_t VirtualHost::CurrentTick() const { return 0; }
void VirtualHost::WaitUntil(int64_t untilMicros, bool) { now_ = std::max(now_, untilMicros); }
void VirtualHost::IdlePoll() { now_ += 1000; }
void VirtualHost::SpeakerTone(int) {}
void VirtualHost::SpeakerClicks(int) {}
void VirtualHost::ExitMessage(std::string_view line) { exitMessages_.emplace_back(line); }

}  // namespace korvanex
