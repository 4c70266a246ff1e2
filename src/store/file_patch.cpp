// FilePatch: the backward block search, writing in place, the time stamp; byte and memory helpers.
#include "store/file_patch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "pc/machine.h"

namespace korvanex {

// Opens a regular file, looks for a byte pattern from its end and overwrites bytes at given
// offsets. Construct sets up the work buffer, the descriptor and the old time stamp; a failure to
// do so goes to FilePatchStatus, later ones to the object's Error. FindLast leaves its result in
// Position for FoundPosition, while WriteAt uses the offset it is given. Done, run at the latest
// by the destructor, flushes, stamps and closes in that order.
uint16_t FilePatchStatus = 0;

namespace {

constexpr uint16_t SmallestBuffer = 512;

// Keeps results between 1 and 9999, so SetIoError's sum fits in 16 bits and taking the offset off
// again gives the number back: an error 5 is stored as 10005. Zero or an out-of-range number
// becomes EIO, because 0 would read as success.
uint16_t ErrorNumber(int systemError) {
  return systemError > 0 && systemError < FilePatchIoErrorOffset
             ? static_cast<uint16_t>(systemError)
             : static_cast<uint16_t>(EIO);
}

// Opens a regular file without blocking on special files; -1 with errno set otherwise.
int OpenRegularFile(const std::string& path, bool writable) {
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no peer; it is cleared below once
  // fstat has shown a regular file.
  const int flags = (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return -1;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const int error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = error;
    return -1;
  }
  const int fileFlags = ::fcntl(fd, F_GETFL);
  if (fileFlags >= 0) ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK);
  return fd;
}

}  // namespace

std::unique_ptr<FilePatch> FilePatch::Construct(const std::string& path, uint8_t timeMode,
                                                uint16_t bufferSize, bool writable) {
  std::unique_ptr<FilePatch> patch(new (std::nothrow) FilePatch());
  if (!patch) {
    FilePatchStatus = FilePatchNoMemory;
    return nullptr;
  }
  patch->TimeMode = timeMode;
  patch->BufferSize = bufferSize;
  patch->Writable = writable;
  // On these early returns F is still -1, so the destructor's Done leaves at its first line.
  if (bufferSize < SmallestBuffer || !GetMemOrNil(patch->Buffer, bufferSize)) {
    FilePatchStatus = FilePatchNoMemory;
    return nullptr;
  }
  patch->F = OpenRegularFile(path, writable);
  if (patch->F < 0) {
    FilePatchStatus = ErrorNumber(errno);
    FreeMemAndNil(patch->Buffer, bufferSize);
    return nullptr;
  }
  FilePatchStatus = 0;
  struct stat status {};
  if (::fstat(patch->F, &status) == 0) patch->Time = status.st_mtim;
  return patch;
}

std::unique_ptr<FilePatch> FilePatch::Init(const std::string& path, uint8_t timeMode,
                                           uint16_t bufferSize) {
  return Construct(path, timeMode, bufferSize, true);
}

std::unique_ptr<FilePatch> FilePatch::Open(const std::string& path, uint8_t timeMode) {
  return Init(path, timeMode, 4096);
}

std::unique_ptr<FilePatch> FilePatch::OpenForReading(const std::string& path) {
  return Construct(path, SystemFileTime, 4096, false);
}

FilePatch::~FilePatch() {
  Done();
}

void FilePatch::SetIoError(int systemError) {
  Error = static_cast<uint16_t>(ErrorNumber(systemError) + FilePatchIoErrorOffset);
}

bool FilePatch::ReadBlock(int64_t position, uint8_t* target, uint32_t want, uint32_t& got) {
  got = 0;
  if (F < 0) {
    SetIoError(EBADF);
    return false;
  }
  while (got < want) {
    const ssize_t n = ::pread(F, target + got, want - got, static_cast<off_t>(position + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      SetIoError(errno);
      return false;
    }
    // Still a success: the caller sees the end only by got being smaller than want.
    if (n == 0) break;  // end of file
    got += static_cast<uint32_t>(n);
  }
  return true;
}

int64_t FilePatch::Length() {
  struct stat status {};
  if (F < 0 || ::fstat(F, &status) != 0) {
    SetIoError(F < 0 ? EBADF : errno);
    return -1;
  }
  return status.st_size;
}

bool FilePatch::FindLast(const uint8_t* pattern, uint16_t patternLength, int64_t fromEnd) {
  // A pattern must leave room in the buffer for the block it is searched in.
  if (patternLength == 0 || patternLength >= BufferSize || !Buffer) return false;
  // Each further read brings up to step new bytes, and the carried patternLength bytes follow
  // them. With a buffer of 4096, a pattern of 4 and a file of 10000 bytes, the blocks start at
  // 5904, 1812 and 0; the last reads only 1812 bytes.
  const uint32_t step = BufferSize - patternLength;
  const int64_t length = Length();
  if (length < 0) return false;
  Position = length - fromEnd - BufferSize;
  if (Position < 0) Position = 0;
  uint32_t got = 0;
  if (!ReadBlock(Position, Buffer.get(), BufferSize, got)) return false;
  uint16_t index = SearchBytes(Buffer.get(), static_cast<uint16_t>(got), pattern, patternLength);
  while (index == FilePatchNotFound) {
    if (Position <= 0) return false;
    // The start of the block just searched follows the next block, so a pattern across the
    // boundary is seen.
    MoveBytes(Buffer.get(), Buffer.get() + step, patternLength);
    uint32_t want = step;
    const int64_t previous = Position;
    Position -= step;
    if (Position < 0) {
      want = static_cast<uint32_t>(previous);
      Position = 0;
    }
    if (!ReadBlock(Position, Buffer.get(), want, got)) return false;
    // A short block at the file's start leaves a gap before the carried bytes, so they are moved
    // down to follow it directly: from 4092 to 1812 in that example.
    if (got < step) MoveBytes(Buffer.get() + step, Buffer.get() + got, patternLength);
    if (got > 0) {
      index = SearchBytes(Buffer.get(), static_cast<uint16_t>(got + patternLength), pattern,
                          patternLength);
    }
  }
  // Until here Position was the file offset of the buffer's first byte. SearchBytes scans
  // forwards, so of several matches in one block the lowest is taken.
  Position += index;
  return true;
}

void FilePatch::WriteAt(int64_t position, const uint8_t* data, uint16_t count) {
  if (F < 0 || position < 0) {
    SetIoError(F < 0 ? EBADF : EINVAL);
    return;
  }
  uint32_t written = 0;
  while (written < count) {
    const ssize_t n =
        ::pwrite(F, data + written, count - written, static_cast<off_t>(position + written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      SetIoError(n < 0 ? errno : ENOSPC);  // a short write counts as an error
      return;
    }
    written += static_cast<uint32_t>(n);
    // Set after each chunk, so Done flushes even when a later chunk fails.
    Written = true;
  }
  Error = 0;
}

uint32_t FilePatch::ReadAt(int64_t position, uint8_t* data, uint32_t count) {
  uint32_t got = 0;
  if (position < 0) {
    SetIoError(EINVAL);
    return 0;
  }
  return ReadBlock(position, data, count, got) ? got : 0;
}

uint16_t FilePatch::TakeError() {
  const uint16_t error = Error;
  Error = 0;
  return error;
}

int64_t FilePatch::FoundPosition() const {
  // 0 is also a valid offset, so FindLast's result, not this value, tells whether there was a
  // match.
  return Error != 0 ? 0 : Position;
}

void FilePatch::TreatTimeStamp() {
  if (!Writable || TimeMode == SystemFileTime) return;
  timespec stamp = Time;
  if (TimeMode == TodayWithFileTime) {
    const time_t old = Time.tv_sec;
    tm parts{};
    if (::localtime_r(&old, &parts) == nullptr) return;
    const CalendarDate today = Today();
    parts.tm_year = today.Year - 1900;
    parts.tm_mon = today.Month - 1;
    parts.tm_mday = today.Day;
    // Lets mktime work out daylight saving for the new date; the old date's flag could shift the
    // time of day by an hour.
    parts.tm_isdst = -1;
    stamp.tv_sec = ::mktime(&parts);
  }
  const timespec stamps[2] = {{0, UTIME_OMIT}, stamp};
  if (::futimens(F, stamps) != 0 && Error == 0) SetIoError(errno);
}

uint16_t FilePatch::Done() {
  if (F < 0) return Error;
  FreeMemAndNil(Buffer, BufferSize);
  // Here and in TreatTimeStamp an earlier error is kept; a failing close replaces it.
  if (Written && ::fsync(F) != 0 && Error == 0) SetIoError(errno);
  // The stamp is set before closing, so closing cannot overwrite it.
  TreatTimeStamp();
  if (::close(F) != 0) Error = ErrorNumber(errno);
  F = -1;
  return Error;
}

uint16_t SearchBytes(const uint8_t* buffer, uint16_t length, const uint8_t* pattern,
                     uint16_t patternLength) {
  if (patternLength == 0 || patternLength > length) return FilePatchNotFound;
  // The last start at which the whole pattern still fits: 10 bytes and a pattern of 4 give 6.
  const int last = length - patternLength;
  for (int i = 0; i <= last; ++i) {
    if (buffer[i] != pattern[0]) continue;
    if (std::memcmp(buffer + i + 1, pattern + 1, patternLength - 1u) == 0) {
      return static_cast<uint16_t>(i);
    }
  }
  return FilePatchNotFound;
}

void MoveBytes(const uint8_t* source, uint8_t* target, uint32_t count) {
  if (count > 0) std::memmove(target, source, count);
}

bool GetMemOrNil(std::unique_ptr<uint8_t[]>& pointer, uint32_t size) {
  // The new bytes are uninitialised; a block held before is freed even when the allocation fails.
  pointer.reset(new (std::nothrow) uint8_t[size]);
  return pointer != nullptr;
}

void FreeMemAndNil(std::unique_ptr<uint8_t[]>& pointer, uint32_t) {
  pointer.reset();
}

}  // namespace korvanex
