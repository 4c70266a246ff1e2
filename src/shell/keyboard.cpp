// Placeholder until the keyboard model lands.
#include "shell/keyboard.h"

namespace korvanex {

// Keeps the keyboard model in its default state: Reset assigns a fresh object, key events change
// nothing, and reads report no input, with ReadByte returning 0 at once instead of waiting.
void KeyboardModel::Reset() { *this = KeyboardModel{}; }
void KeyboardModel::KeyDown(Key, std::optional<uint8_t>) {}
void KeyboardModel::KeyUp(Key) {}
void KeyboardModel::TypeCharacter(uint8_t) {}
std::optional<KeyEntry> KeyboardModel::Translate(Key, std::optional<uint8_t>) const { return {}; }
bool KeyboardModel::HasByte() const { return false; }
uint8_t KeyboardModel::ReadByte() { return 0; }
int KeyboardModel::BufferedEntries() const { return count_; }
void KeyboardModel::Push(KeyEntry) {}
void KeyboardModel::UpdateModifierFlags() {}

}  // namespace korvanex
