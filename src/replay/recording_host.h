// A host that records what another host answers the game, so the run can be played back exactly.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "inspection/state_dump.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "replay/game_summary.h"
#include "replay/replay_file.h"
#include "replay/replay_record.h"

namespace korvanex {

// Passes every call on to the inner host and keeps its answers: the seed, the start time of day
// and the graphics answer (asked once, then kept), each clock reading and date, and each delivery
// to the keyboard model with the wait or poll it came in. The store file as the run found it is
// given at the start.
class RecordingHost : public Host, private KeyDeliveryListener {
 public:
  struct Options {
    StoreSnapshot Store;
    // Hashes of the state at the first wait of every tick, so a playback names the tick where it
    // first went another way (costs time; for test recordings).
    bool Checkpoints = false;
  };

  RecordingHost(Host& inner, Options options);
  ~RecordingHost() override;
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  // Called when a game has ended (after its high-score entry) with the header and the body (not
  // yet compressed: ReplayFileBytes makes the file) of the run up to then.
  void OnGameEnded(
      std::function<void(const ReplayHeader& header, std::vector<uint8_t> rawBody)> handler) {
    gameEnded_ = std::move(handler);
  }
  // The replay of the run so far: the header describes the game begun last (a game still going
  // as it stands now).
  std::vector<uint8_t> ReplaySoFar(ReplayHeader* header = nullptr);
  // What kept a game's replay from being taken (memory, say); the game went on regardless.
  const std::optional<std::string>& Problem() const { return problem_; }
  size_t RecordedBytes() const { return writer_.Bytes().size(); }

  int64_t NowMicros() override;
  int64_t StartTimeOfDayMicros() override;
  CalendarDate Today() override;
  void WaitUntil(int64_t untilMicros, bool wakeOnInput) override;
  void IdlePoll() override;
  void SpeakerTone(int hz) override;
  void SpeakerClicks(int count) override;
  void PresentNow() override;
  void GameBegins() override;
  void GameEnded() override;
  bool GraphicsAvailable() override;
  uint32_t ClockSeed() override;
  void ExitMessage(std::string_view utf8Line) override;
  void Diagnostic(std::string_view utf8Line) override { inner_.Diagnostic(utf8Line); }
  void StoreFileWritten() override { inner_.StoreFileWritten(); }

 private:
  // Keyboard deliveries are heard only while the inner host has the call.
  class Listening {
   public:
    explicit Listening(RecordingHost& host);
    ~Listening();
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

   private:
    KeyDeliveryListener* previous_;
  };

  bool OnKeyDown(Key key, std::optional<uint8_t> typed) override;
  bool OnKeyUp(Key key) override;
  bool OnTypeCharacter(uint8_t cp437) override;
  bool OnSetFlags(uint8_t flags) override;
  void Deliver(ReplayOp op, uint8_t a, uint8_t b = 0);
  void TakeCheckpoint();
  std::string RecordedAt();

  Host& inner_;
  Options options_;
  ReplayWriter writer_;
  // Deliveries outside a wait or poll go into the stream just before the next one.
  std::vector<uint8_t> held_;
  bool inWait_ = false;
  std::optional<uint32_t> seed_;
  std::optional<int64_t> startTimeOfDay_;
  std::optional<bool> graphics_;
  int64_t lastNow_ = 0;
  std::optional<CalendarDate> lastDate_;
  int64_t lastCheckpointTick_ = -1;
  std::array<uint32_t, StateSectionCount> lastHashes_{};
  int games_ = 0;
  std::optional<GameOpening> opening_;
  // The header of the game begun last, taken at its end (nullopt while it goes on).
  std::optional<ReplayHeader> ended_;
  std::function<void(const ReplayHeader&, std::vector<uint8_t>)> gameEnded_;
  std::optional<std::string> problem_;
  // The header and the uncompressed body of the run so far.
  ReplayHeader HeaderSoFar();
  std::vector<uint8_t> RawBodySoFar() const;
};

}  // namespace korvanex
