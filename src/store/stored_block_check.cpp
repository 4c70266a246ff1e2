// The start-up and exit check of the stored block against the store file, and writing it back.
#include <filesystem>

#include "shell/machine.h"
#include "shell/program.h"
#include "store/checksum.h"
#include "store/store_file.h"
#include "store/store_run.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

constexpr char WriteProtectedLine[] = "Highscore verloren da Schreibschutz";
constexpr uint8_t SealGestureHeld = 0x1F;  // both Shifts, Ctrl, Alt and Scroll Lock, nothing else

// A store file that cannot be patched in place is written anew whole: none, unreadable, no whole
// block at a marker, or a block reaching into the checked head (patching it would change the sum).
bool NeedsWholeRewrite(const StoreFileView& view) {
  return !view.Readable || !view.Block || *view.MarkerPosition < StoreFileHeadSize;
}

// Writes the block into the store file as the look into it found it; the line when that fails.
void WriteStoredBlockInto(const std::filesystem::path& path, const StoreFileView& view) {
  const bool written =
      NeedsWholeRewrite(view) ? WriteWholeStoreFile(path, Stored) : PatchStoreFile(path, Stored);
  if (written) {
    StoreFileWritten();
  } else {
    WriteExitLine(WriteProtectedLine);
  }
}

}  // namespace

void LoadStoreFileOnce() {
  const std::filesystem::path& path = StoreFilePath();
  if (StoreFileLoaded || path.empty()) return;
  StoreFileLoaded = true;
  StoreFileView view = ReadStoreFile(path);
  if (!view.Exists) {
    // A first start never fails; a failure here shows when a changed block cannot be written.
    if (WriteWholeStoreFile(path, InitialStoredBlock())) {
      StoreFileWritten();
      view = ReadStoreFile(path);
    }
  }
  if (view.Readable && view.Block) Stored = StoredBlock::FromBytes(*view.Block);
  // The settings are not covered by the checksum: values the game does not know fall back to the
  // ones of the block as first built.
  const StoredBlock initial = InitialStoredBlock();
  if (Stored.SoundLevel > 3) Stored.SoundLevel = initial.SoundLevel;
  if (Stored.GameMode > 3) Stored.GameMode = initial.GameMode;
}

bool CheckStoredBlock(bool seal) {
  const std::filesystem::path& path = StoreFilePath();
  if (path.empty()) return true;  // no store file this run: the built-in block, nothing written
  LoadStoreFileOnce();
  const StoreFileView view = ReadStoreFile(path);
  if (!seal) {
    // A store file that cannot be read at all is not checked; the run keeps the built-in block.
    if (!view.Readable) return true;
    return StoredBlockChecksumMatches(view.Length, view.Head, Stored);
  }
  Stored.Checksum = NeedsWholeRewrite(view)
                        ? StoredBlockChecksum(StoreFileSize, StoreFileHead(), NoticeText, Stored)
                        : StoredBlockChecksum(view.Length, view.Head, NoticeText, Stored);
  WriteStoredBlockInto(path, view);
  // Without a host no key can change any more, so there is nothing to wait for.
  while (KeyFlags() == SealGestureHeld && AttachedHost() != nullptr) {
    WaitTicks(1, [] { return KeyFlags() != SealGestureHeld; });
  }
  return true;
}

void WriteStoredBlock() {
  const std::filesystem::path& path = StoreFilePath();
  if (!path.empty()) WriteStoredBlockInto(path, ReadStoreFile(path));
}

}  // namespace korvanex
