// Code page 437 text, the program's own, to and from Unicode and UTF-8 for the world outside.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvanex {

// The character a code page 437 byte shows on the screen. Codes 1..31 and 127 are their graphic
// symbols (smiling faces, card suits, arrows, the house), code 0 is a blank.
char32_t Cp437ToUnicode(uint8_t code);
// The code page 437 byte for a Unicode character; the ASCII control characters stand for
// themselves. Nullopt when the code page has no such character.
std::optional<uint8_t> UnicodeToCp437(char32_t character);

// Every byte as the character it shows, in UTF-8.
std::string Cp437ToUtf8(std::string_view cp437);
// UTF-8 text in code page 437; characters it lacks and malformed sequences become "?".
std::string Utf8ToCp437(std::string_view utf8);

// Appends one character in UTF-8.
void AppendUtf8(std::string& out, char32_t character);

}  // namespace korvanex
