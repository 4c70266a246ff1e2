// The page's events: keys by position into the keyboard model, fullscreen, focus, size, gestures.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <string_view>

#include "input/focus_change.h"
#include "input/key_map.h"
#include "pc/cp437.h"
#include "pc/machine.h"
#include "web/dom_key_codes.h"
#include "web/web_host.h"

// clang-format off
EM_JS(int, korvanex_caps_lock_on, (), {
  return Module.korvanexCapsLock ? 1 : 0;
});

EM_JS(void, korvanex_watch_caps_lock, (), {
  const note = (event) => {
    if (event.getModifierState) Module.korvanexCapsLock = event.getModifierState("CapsLock");
  };
  window.addEventListener("keydown", note, true);
  window.addEventListener("keyup", note, true);
});
// clang-format on

namespace korvanex {
namespace {

const char* const PageTarget = EMSCRIPTEN_EVENT_TARGET_WINDOW;

// The text a key typed: KeyboardEvent.key when it is one character, not a key name ("Shift").
std::string TypedText(const char* key) {
  const std::string_view text(key);
  if (text.empty()) return {};
  const auto lead = static_cast<unsigned char>(text[0]);
  const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return text.size() == length ? std::string(text) : std::string();
}

// Keys the browser keeps for itself: reload and its developer tools.
bool BrowserKeepsKey(const EmscriptenKeyboardEvent& event) {
  const std::string_view code(event.code);
  if (code == "F5" || code == "F12") return true;
  return (event.ctrlKey || event.metaKey) && code == "KeyR";
}

EM_BOOL OnKey(int eventType, const EmscriptenKeyboardEvent* event, void* host) {
  auto& self = *static_cast<WebHost*>(host);
  if (BrowserKeepsKey(*event)) return EM_FALSE;
  WebHost::KeyEvent key;
  key.Down = eventType == EMSCRIPTEN_EVENT_KEYDOWN;
  key.Repeat = event->repeat != 0;
  key.Usage = UsageFromDomCode(event->code);
  if (key.Down) key.Text = TypedText(event->key);
  key.CapsLock = korvanex_caps_lock_on() != 0;
  if (key.Down) self.UserGesture();
  return self.QueueKey(std::move(key)) ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnBlur(int /*eventType*/, const EmscriptenFocusEvent* /*event*/, void* host) {
  static_cast<WebHost*>(host)->LoseFocus();
  return EM_FALSE;
}

EM_BOOL OnResize(int /*eventType*/, const EmscriptenUiEvent* /*event*/, void* host) {
  static_cast<WebHost*>(host)->Relayout();
  return EM_FALSE;
}

EM_BOOL OnFullscreen(int /*eventType*/, const EmscriptenFullscreenChangeEvent* /*event*/,
                     void* host) {
  static_cast<WebHost*>(host)->Relayout();
  return EM_FALSE;
}

EM_BOOL OnPointer(int /*eventType*/, const EmscriptenMouseEvent* /*event*/, void* host) {
  static_cast<WebHost*>(host)->UserGesture();
  return EM_FALSE;
}

}  // namespace

void WebHost::SetEventHandlers(bool on) {
  if (on) korvanex_watch_caps_lock();
  void* self = on ? this : nullptr;
  emscripten_set_keydown_callback(PageTarget, self, EM_TRUE, on ? OnKey : nullptr);
  emscripten_set_keyup_callback(PageTarget, self, EM_TRUE, on ? OnKey : nullptr);
  emscripten_set_blur_callback(PageTarget, self, EM_FALSE, on ? OnBlur : nullptr);
  emscripten_set_resize_callback(PageTarget, self, EM_FALSE, on ? OnResize : nullptr);
  emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, self, EM_FALSE,
                                           on ? OnFullscreen : nullptr);
  emscripten_set_mousedown_callback(PageTarget, self, EM_TRUE, on ? OnPointer : nullptr);
}

bool WebHost::QueueKey(KeyEvent event) {
  const Key key = KeyFromUsage(event.Usage);
  // F11 and Alt+Enter switch fullscreen and never reach the game; the browser allows it only
  // inside the key's own event, so it happens here.
  if (key == Key::F11) {
    if (event.Down && !event.Repeat) WebCanvas::ToggleFullscreen();
    return true;
  }
  const bool enter = key == Key::Enter || key == Key::KpEnter;
  if (enter && event.Down &&
      (Keyboard().IsHeld(Key::LeftAlt) || Keyboard().IsHeld(Key::RightAlt))) {
    if (!event.Repeat) WebCanvas::ToggleFullscreen();
    enterSwallowed_ = true;
    return true;
  }
  if (enter && !event.Down && enterSwallowed_) {
    enterSwallowed_ = false;
    return true;
  }
  if (key == Key::None) return false;
  pendingKeys_.push_back(std::move(event));
  return true;
}

bool WebHost::DeliverInput() {
  bool input = false;
  // A press counts from now for the keyboard's own repeat.
  input = repeat_.DeliverDue(Keyboard(), NowMicros()) || input;
  if (focusLost_) {
    // Every held key comes up, so that no Shift sticks while the page is away, and a running turn
    // pauses as in the window.
    focusLost_ = false;
    keys_.FlushPending();
    KeyboardFocusLost(Keyboard(), repeat_, true);
    input = true;
  }
  // Each browser event carries its key and the text it typed together; the browser's own repeats
  // are dropped, the keyboard repeats on its own.
  for (const KeyEvent& event : pendingKeys_) {
    const Key key = KeyFromUsage(event.Usage);
    if (event.Down && event.Repeat) {
      keys_.DesktopRepeat();
      continue;
    }
    if (!event.Down) {
      input = keys_.Release(key) || input;
      continue;
    }
    input = keys_.Press(key) || input;
    if (!event.Text.empty()) {
      const std::string cp437 = Utf8ToCp437(event.Text);
      const auto* bytes = reinterpret_cast<const uint8_t*>(cp437.data());
      input = keys_.Typed({bytes, cp437.size()}, event.CapsLock) || input;
    }
    input = keys_.EndOfEvents() || input;
  }
  pendingKeys_.clear();
  return input;
}

}  // namespace korvanex
