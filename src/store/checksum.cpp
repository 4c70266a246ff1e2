// The stored block's checksum over the file's length and head, the notice and the table.
#include "store/checksum.h"

#include <algorithm>

#include "store/notice.h"

namespace korvanex {
namespace {

// Computes the sum that seals a stored block and tests a block against it. The notice is an
// argument of the sum, so StoredBlockChecksumMatches can run the same calculation with either
// accepted notice text and compare the result with the block's own Checksum field, which is not
// part of the sum.
constexpr char FormerNoticeCharacters[] =
    "Korvanex Version 1.0 ist Freeware: Kopieren und Weitergeben erw\x81nscht, Verkauf und "
    "Ver\x84ndern verboten. *** ";
static_assert(sizeof(FormerNoticeCharacters) - 1 == NoticeLength);

}  // namespace

constinit const std::string_view FormerNoticeText(FormerNoticeCharacters, NoticeLength);

uint32_t StoredBlockChecksum(uint64_t fileLength, std::span<const uint8_t> fileHead,
                             std::string_view notice, const StoredBlock& block) {
  uint32_t sum = static_cast<uint32_t>(fileLength / 2);
  // Clearing the lowest bit keeps fileHead[i + 1] in range: a head of 7 bytes gives 6, so three
  // words are added.
  const size_t headBytes = std::min<size_t>(fileHead.size(), 2 * ChecksumHeadWords) & ~size_t{1};
  for (size_t i = 0; i < headBytes; i += 2) {
    sum += static_cast<uint32_t>(fileHead[i] | (fileHead[i + 1] << 8));
  }
  for (size_t i = 0; i < notice.size(); i += 2) sum += static_cast<uint8_t>(notice[i]);
  for (const HighScoreEntry& entry : block.Entries) {
    for (int i = 0; i < entry.UsableNameLength(); i += 2) sum += entry.Name[i];
    sum += entry.Points;
    sum += entry.Day;
  }
  return sum;
}

bool StoredBlockChecksumMatches(uint64_t fileLength, std::span<const uint8_t> fileHead,
                                const StoredBlock& block) {
  return StoredBlockChecksum(fileLength, fileHead, NoticeText, block) == block.Checksum ||
         StoredBlockChecksum(fileLength, fileHead, FormerNoticeText, block) == block.Checksum;
}

}  // namespace korvanex
