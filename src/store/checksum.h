// The sum that guards the stored block and the store file's head against editing and damage.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "store/stored_block.h"

namespace korvanex {

inline constexpr int ChecksumHeadWords = 25;

// Unsigned 32-bit sum (carries lost) of: the file length in 16-bit words; the first 25 words of the
// file (little-endian; a file shorter than 50 bytes gives only its whole words); the characters at
// the odd positions of the notice; and for places 1 to 20 the characters at the odd positions of
// the name, the points and the day. Level marks, months, years, the bytes beyond a name, the sound
// level and the game mode are not covered.
uint32_t StoredBlockChecksum(uint64_t fileLength, std::span<const uint8_t> fileHead,
                             std::string_view notice, const StoredBlock& block);

// The notice of the first release (107 characters, code page 437): store files sealed with it are
// still accepted; the next write seals them with today's notice.
extern const std::string_view FormerNoticeText;

// Whether the block's Checksum is the sum over a file of that length and head with today's notice
// or the former one.
bool StoredBlockChecksumMatches(uint64_t fileLength, std::span<const uint8_t> fileHead,
                                const StoredBlock& block);

}  // namespace korvanex
