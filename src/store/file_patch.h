// FilePatch: finds a byte pattern from a file's end and rewrites bytes in place, keeping its time stamp.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace korvanex {

// Outcome of the most recent FilePatch construction: 0 success, 8 no memory, else the open error.
extern uint16_t FilePatchStatus;

class FilePatch {
 public:
  // Init: null when the buffer cannot be had or the file cannot be opened (FilePatchStatus says why).
  static std::unique_ptr<FilePatch> Init(const std::string& path, uint8_t timeMode,
                                         uint16_t bufferSize);
  static std::unique_ptr<FilePatch> Open(const std::string& path, uint8_t timeMode);
  virtual ~FilePatch();  // Done

  bool FindLast(const uint8_t* pattern, uint16_t patternLength, int32_t fromEnd);
  void WriteAt(int32_t position, const uint8_t* data, uint16_t count);
  uint16_t TakeError();
  int32_t FoundPosition() const;
  // Done without destroying: buffer released, time stamp treated, file closed; returns Error.
  uint16_t Done();

  FilePatch(const FilePatch&) = delete;
  FilePatch& operator=(const FilePatch&) = delete;

 private:
  FilePatch() = default;
  std::FILE* F = nullptr;
  int64_t Time = 0;  // the file's modification stamp when opened
  int32_t Position = 0;
  uint16_t BufferSize = 0;
  uint8_t TimeMode = 0;
  uint16_t Error = 0;
  std::unique_ptr<uint8_t[]> Buffer;  // work memory, released by FreeMemAndNil in Done
  std::string Path;
  bool Closed = false;
};

uint16_t SearchBytes(const uint8_t* buffer, uint16_t length, const uint8_t* pattern,
                     uint16_t patternLength);
void MoveBytes(const uint8_t* source, uint8_t* target, uint32_t count);
// Allocation that may fail: the pointer is null afterwards when the memory cannot be had.
bool GetMemOrNil(std::unique_ptr<uint8_t[]>& pointer, uint32_t size);
void FreeMemAndNil(std::unique_ptr<uint8_t[]>& pointer, uint32_t size);

}  // namespace korvanex
