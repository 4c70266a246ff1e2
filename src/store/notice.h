// The notice on the intro's bottom row; the store's checksum is sealed with it too.
#pragma once

#include <string_view>

namespace korvanex {

// The 107-character notice shown on the intro's bottom row (code page 437).
extern const std::string_view NoticeText;
inline constexpr int NoticeLength = 107;

}  // namespace korvanex
