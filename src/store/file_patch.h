// FilePatch: finds a byte pattern from a file's end and rewrites bytes in place, keeping its date.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

namespace korvanex {

// Outcome of the most recent FilePatch construction: 0 success, 8 no memory, else the open error
// (the system's error number; 2 for a file that does not exist).
extern uint16_t FilePatchStatus;

inline constexpr uint16_t FilePatchNoMemory = 8;
// Errors after opening are the system's error number plus this offset (a close error has none).
inline constexpr uint16_t FilePatchIoErrorOffset = 10000;
inline constexpr uint16_t FilePatchNotFound = 65535;

// What Done does with the file's time stamp.
inline constexpr uint8_t KeepFileTime = 0;       // the date and time the file had when opened
inline constexpr uint8_t TodayWithFileTime = 1;  // today's date with the old time of day
inline constexpr uint8_t SystemFileTime = 2;     // whatever the system set (the last write)

class FilePatch {
 public:
  // Null when fewer than 512 buffer bytes are asked for, the buffer cannot be had or the file
  // cannot be opened for reading and writing (FilePatchStatus says why). Only regular files open.
  static std::unique_ptr<FilePatch> Init(const std::string& path, uint8_t timeMode,
                                         uint16_t bufferSize);
  static std::unique_ptr<FilePatch> Open(const std::string& path, uint8_t timeMode);
  // The same object on a file opened for reading only (writes fail); the time stamp is left alone.
  static std::unique_ptr<FilePatch> OpenForReading(const std::string& path);
  virtual ~FilePatch();  // Done

  // Searches the file block by block from its end (leaving fromEnd bytes out of the first block);
  // true and Position set to the pattern's offset when found.
  bool FindLast(const uint8_t* pattern, uint16_t patternLength, int64_t fromEnd);
  void WriteAt(int64_t position, const uint8_t* data, uint16_t count);
  // Reads up to count bytes at position; the number read (0 and Error set on an I/O error).
  uint32_t ReadAt(int64_t position, uint8_t* data, uint32_t count);
  // The file's length in bytes (-1 and Error set when it cannot be had).
  int64_t Length();
  uint16_t TakeError();
  int64_t FoundPosition() const;
  // Done without destroying: buffer released, data flushed to disk, time stamp treated, file
  // closed; returns Error. Later calls do nothing.
  uint16_t Done();

  FilePatch(const FilePatch&) = delete;
  FilePatch& operator=(const FilePatch&) = delete;

 private:
  FilePatch() = default;
  static std::unique_ptr<FilePatch> Construct(const std::string& path, uint8_t timeMode,
                                              uint16_t bufferSize, bool writable);
  bool ReadBlock(int64_t position, uint8_t* target, uint32_t want, uint32_t& got);
  void SetIoError(int systemError);
  void TreatTimeStamp();

  int F = -1;       // the open file, addressed in single bytes
  timespec Time{};  // the file's modification stamp when opened
  int64_t Position = 0;
  uint16_t BufferSize = 0;
  uint8_t TimeMode = 0;
  uint16_t Error = 0;
  std::unique_ptr<uint8_t[]> Buffer;  // work memory, released by FreeMemAndNil in Done
  bool Writable = false;
  bool Written = false;  // something was written, so Done flushes it to disk
};

// Index of the first occurrence of pattern in the first length bytes of buffer; 65535 when there is
// none, when patternLength is 0 or exceeds length.
uint16_t SearchBytes(const uint8_t* buffer, uint16_t length, const uint8_t* pattern,
                     uint16_t patternLength);
// Copies count bytes; correct when the areas overlap.
void MoveBytes(const uint8_t* source, uint8_t* target, uint32_t count);
// Allocation that may fail: the pointer is null afterwards when the memory cannot be had.
bool GetMemOrNil(std::unique_ptr<uint8_t[]>& pointer, uint32_t size);
void FreeMemAndNil(std::unique_ptr<uint8_t[]>& pointer, uint32_t size);

}  // namespace korvanex
