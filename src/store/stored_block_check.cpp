// The start-up and exit check of the stored block against the store file, and writing it back:
// under the store's lock, merged with what another copy wrote meanwhile, atomically.
#include <algorithm>
#include <filesystem>

#include "pc/machine.h"
#include "store/checksum.h"
#include "store/notice.h"
#include "store/store_file.h"
#include "store/store_lock.h"
#include "store/store_merge.h"
#include "store/store_run.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

constexpr char WriteProtectedLine[] = "Highscore verloren da Schreibschutz";
constexpr uint8_t SealGestureHeld = 0x1F;  // both Shifts, Ctrl, Alt and Scroll Lock, nothing else

// Kept across runs, like the store file's path: the front end decides it.
bool firstStartMakesStoreFile = true;

// A store file whose block can be replaced where it stands: readable, a whole block at the marker,
// and the block clear of the checked head (replacing it there would change the sum). Any other is
// written anew whole.
bool BlockReplaceableInPlace(const StoreFileView& view) {
  return view.Readable && view.Block && *view.MarkerPosition >= StoreFileHeadSize;
}

// The settings are not covered by the checksum: values the game does not know fall back to the
// ones of the block as first built.
void KnownSettingsOnly(StoredBlock& block) {
  const StoredBlock initial = InitialStoredBlock();
  if (block.SoundLevel > 3) block.SoundLevel = initial.SoundLevel;
  if (block.GameMode > 3) block.GameMode = initial.GameMode;
}

bool HoldsSealedBlock(const StoreFileView& view) {
  return view.Readable && view.Block &&
         StoredBlockChecksumMatches(view.Length, view.Head, StoredBlock::FromBytes(*view.Block));
}

std::string ReasonOf(const std::filesystem::path& path, int error) {
  return FileError{path, error, {}, FileError::Step::Resolve}.Message();
}

// The contents the store file gets: its own with the block replaced, or a whole new file.
struct NewContents {
  std::vector<uint8_t> Bytes;
  std::optional<int64_t> BlockOffset;  // set when only the block changed
  std::optional<timespec> KeptTime;    // the old file's date, kept as an in-place patch keeps it
};

// Seals the block for the file it goes into and lays out that file's bytes; nullopt (with the
// reason reported) when the file's present contents cannot be read.
std::optional<NewContents> SealInto(const std::filesystem::path& target, const StoreFileView& view,
                                    StoredBlock& block) {
  NewContents contents;
  if (!BlockReplaceableInPlace(view)) {
    block.Checksum = StoredBlockChecksum(StoreFileSize, StoreFileHead(), NoticeText, block);
    const auto bytes = StoreFileBytes(block);
    contents.Bytes.assign(bytes.begin(), bytes.end());
    return contents;
  }
  if (const auto error = ReadWholeFile(target, contents.Bytes)) {
    WriteDiagnostic(error->Message());
    return std::nullopt;
  }
  // The length and head are those the sum is taken over: the file must not have changed between
  // the two reads, which the lock sees to among copies of the game.
  if (contents.Bytes.size() != view.Length ||
      !std::equal(view.Head.begin(), view.Head.end(), contents.Bytes.begin())) {
    WriteDiagnostic(target.string() + ": changed while it was read");
    return std::nullopt;
  }
  block.Checksum = StoredBlockChecksum(view.Length, view.Head, NoticeText, block);
  const auto blockBytes = block.ToBytes();
  std::copy(blockBytes.begin(), blockBytes.end(), contents.Bytes.begin() + *view.MarkerPosition);
  contents.BlockOffset = *view.MarkerPosition;
  contents.KeptTime = view.ModificationTime;
  return contents;
}

// Whether the store file holds the block now, read back.
bool HoldsBlock(const std::filesystem::path& target, const StoredBlock& block) {
  const StoreFileView view = ReadStoreFile(target);
  return view.Readable && view.Block && *view.Block == block.ToBytes();
}

// Writes the live block into the store file, merged with the file's block as it is now; the
// merged block becomes the live one. False when the new table is not in the file afterwards.
bool WriteMergedBlock(const std::filesystem::path& path) {
  std::filesystem::path target;
  if (const auto error = FollowLinks(path, target)) {
    WriteDiagnostic(error->Message());
    return false;
  }
  std::error_code ignored;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ignored);
  const StoreLock lock(target);
  const StoreFileView view = ReadStoreFile(target);
  if (view.Exists && !view.Readable) {
    // Never replaced: it may hold a table we cannot see.
    WriteDiagnostic(ReasonOf(target, view.ReadError));
    return false;
  }
  StoredBlock block = Stored;
  // A table the file holds and that passes its check takes this run's changes; a damaged one, or a
  // table the run deliberately put the defaults over, is replaced by the run's own.
  if (HoldsSealedBlock(view) && !StoreRun.TableReset) {
    block = MergeStoredBlocks(StoreRun.Base, Stored, StoredBlock::FromBytes(*view.Block));
    KnownSettingsOnly(block);
  }
  const std::optional<NewContents> contents = SealInto(target, view, block);
  Stored.Checksum = block.Checksum;  // the sum in memory is the new one, written or not
  if (!contents) return false;
  const StoreWriteResult result =
      WriteStoreContents(target, contents->Bytes, contents->KeptTime, contents->BlockOffset);
  for (const std::string& warning : result.Warnings) WriteDiagnostic(warning);
  if (result.Failure) {
    WriteDiagnostic(result.Failure->Message());
    return false;
  }
  if (!HoldsBlock(target, block)) {
    WriteDiagnostic(target.string() + ": the table read back is not the one written");
    return false;
  }
  Stored = block;
  StoreRun.Base = block;
  StoreRun.TableReset = false;
  return true;
}

// Makes the store file from the block as first built, unless another copy made one meanwhile.
void CreateStoreFile(const std::filesystem::path& path) {
  std::filesystem::path target;
  if (FollowLinks(path, target)) return;
  std::error_code ignored;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ignored);
  const StoreLock lock(target);
  if (ReadStoreFile(path).Exists) return;
  if (WriteWholeStoreFile(target, InitialStoredBlock())) StoreFileWritten();
}

}  // namespace

void LoadStoreFileOnce() {
  const std::filesystem::path& path = StoreFilePath();
  if (StoreRun.Loaded || path.empty()) return;
  StoreRun.Loaded = true;
  StoreFileView view = ReadStoreFile(path);
  if (!view.Exists && firstStartMakesStoreFile) {
    // A first start never fails; a failure here shows when a changed block cannot be written.
    CreateStoreFile(path);
    view = ReadStoreFile(path);
  }
  if (view.Readable && view.Block) Stored = StoredBlock::FromBytes(*view.Block);
  KnownSettingsOnly(Stored);
  StoreRun.Base = Stored;
}

bool CheckStoredBlock(bool seal) {
  const std::filesystem::path& path = StoreFilePath();
  if (path.empty()) return true;  // no store file this run: the built-in block, nothing written
  LoadStoreFileOnce();
  if (!seal) {
    const StoreFileView view = ReadStoreFile(path);
    // A store file that cannot be read at all is not checked; the run keeps the built-in block.
    if (!view.Readable) return true;
    if (!StoredBlockChecksumMatches(view.Length, view.Head, Stored)) return false;
    if (StoreRun.TableReset) {
      // The defaults passed the check: the file held them already, so they are no change.
      StoreRun.Base.Entries = Stored.Entries;
      StoreRun.TableReset = false;
    }
    return true;
  }
  WriteStoredBlock();
  // Without a host no key can change any more, so there is nothing to wait for.
  while (KeyFlags() == SealGestureHeld && AttachedHost() != nullptr) {
    WaitTicks(1, [] { return KeyFlags() != SealGestureHeld; });
  }
  return true;
}

void SetFirstStartMakesStoreFile(bool makes) {
  firstStartMakesStoreFile = makes;
}

void ReportDamagedStoreFile() {
  const std::filesystem::path& path = StoreFilePath();
  if (path.empty()) return;
  WriteDiagnostic(path.string() +
                  ": the high-score table fails its check (the file was changed or is damaged); "
                  "to start again from the default table, hold both Shift keys and Ctrl while "
                  "the intro ends, or move the file away");
}

void WriteStoredBlock() {
  const std::filesystem::path& path = StoreFilePath();
  if (path.empty()) return;
  if (WriteMergedBlock(path)) {
    StoreFileWritten();
  } else {
    WriteExitLine(WriteProtectedLine);
  }
}

}  // namespace korvanex
