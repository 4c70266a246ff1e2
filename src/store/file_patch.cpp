// Placeholder until the file patch object lands.
#include "store/file_patch.h"

namespace korvanex {

uint16_t FilePatchStatus = 0;
std::unique_ptr<FilePatch> FilePatch::Init(const std::string&, uint8_t, uint16_t) { return nullptr; }
std::unique_ptr<FilePatch> FilePatch::Open(const std::string& path, uint8_t timeMode) {
  return Init(path, timeMode, 4096);
}
FilePatch::~FilePatch() = default;
bool FilePatch::FindLast(const uint8_t*, uint16_t, int32_t) { return false; }
void FilePatch::WriteAt(int32_t, const uint8_t*, uint16_t) {}
uint16_t FilePatch::TakeError() { return 0; }
int32_t FilePatch::FoundPosition() const { return 0; }
uint16_t FilePatch::Done() { return 0; }
uint16_t SearchBytes(const uint8_t*, uint16_t, const uint8_t*, uint16_t) { return 65535; }
void MoveBytes(const uint8_t*, uint8_t*, uint32_t) {}
bool GetMemOrNil(std::unique_ptr<uint8_t[]>&, uint32_t) { return false; }
void FreeMemAndNil(std::unique_ptr<uint8_t[]>&, uint32_t) {}

}  // namespace korvanex
