// Placeholder until the text screen lands.
#include "shell/text_screen.h"

namespace korvanex {

// Resets the text screen by assigning a default-constructed object, which drops whatever state it
// held; the cursor, colour and output calls leave it unchanged.
void TextScreen::Reset() { *this = TextScreen{}; }
void TextScreen::ClrScr() {}
void TextScreen::GotoXY(int, int) {}
void TextScreen::TextColor(int) {}
void TextScreen::Write(std::string_view) {}
void TextScreen::WriteLine(std::string_view) {}
void TextScreen::HideCursor() {}
void TextScreen::ShowCursor() {}
void TextScreen::PutRaw(uint8_t) {}
void TextScreen::LineFeed() {}

}  // namespace korvanex
