// A host that answers the game from a record, call by call, so the recorded run happens again.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "inspection/state_dump.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "replay/replay_record.h"

namespace korvanex {

// Thrown out of a host call when the playback is over: the record has no answer left, or the
// viewer ended it.
struct PlaybackOver {};

// The most waits and polls a tick of a record may hold: a host sleeps in a poll that finds nothing
// to do and a wait ends at its moment, so a real run stays far below it (a headless one makes about
// 55 a tick); a record above it freezes the clock to spin the program (and the player's time) for
// as long as the record lasts.
inline constexpr int64_t PlaybackCallsPerTickLimit = 1000000;

// The speeds a viewer can pick, as fractions of real time.
inline constexpr std::array<double, 7> PlaybackSpeeds = {0.25, 0.5, 1, 2, 4, 8, 16};

class PlaybackHost : public Host, private KeyDeliveryListener {
 public:
  struct Options {
    // Where the game is shown (picture, sound, at the recorded pace) from the begin of game
    // ShowFromGame on (everything before runs through at once); null for no showing, as fast as
    // the program runs. Its keys steer the playback: Space pauses, Right/Left or +/- change the
    // speed, Esc ends.
    Host* Window = nullptr;
    int ShowFromGame = 0;
  };

  // Where the program first asked something the record does not answer there.
  struct Divergence {
    int64_t Tick = 0;
    std::string What;
  };
  // Where the state first differed from the recorded checkpoint hashes.
  struct CheckpointMismatch {
    int64_t Tick = 0;
    std::vector<std::string> Sections;
  };

  PlaybackHost(ReplayBody body, Options options);
  ~PlaybackHost() override;
  PlaybackHost(const PlaybackHost&) = delete;
  PlaybackHost& operator=(const PlaybackHost&) = delete;

  const std::optional<Divergence>& FirstDivergence() const { return divergence_; }
  const std::optional<CheckpointMismatch>& FirstMismatch() const { return mismatch_; }
  int CheckpointsCompared() const { return checkpointsCompared_; }
  int64_t CurrentTick() const;
  // The clock as last answered, and the date last answered (none yet: nullopt), as a recording
  // host knows them at the same call.
  int64_t ClockReading() const { return lastNow_; }
  const std::optional<CalendarDate>& AnsweredDate() const { return answeredDate_; }
  // The record was played to its end (rather than ended by the viewer).
  bool PlayedToEnd() const { return playedToEnd_; }
  bool EndedByViewer() const { return endedByViewer_; }
  // Called at every wait and poll with the tick since start, before its answers are given.
  void OnWait(std::function<void(int64_t tick)> hook) { waitHooks_.push_back(std::move(hook)); }
  // Called when the game counted from 1 ends (the header's game: its outcome is taken there).
  void OnGameEnded(std::function<void(int game)> hook) { gameEndedHook_ = std::move(hook); }
  void OnGameBegins(std::function<void(int game)> hook) { gameBeginsHook_ = std::move(hook); }

  // What the viewer sees of the playback: whether it is paused and its speed.
  struct View {
    bool Paused = false;
    double Speed = 1;
    bool operator==(const View&) const = default;
  };
  View CurrentView() const { return {paused_, PlaybackSpeeds[speed_]}; }
  // Called when the showing starts and whenever the viewer pauses, resumes or changes the speed.
  void OnViewChanged(std::function<void(const View&)> hook) { viewHook_ = std::move(hook); }
  // Called where the playback is over, before PlaybackOver is thrown: a front end built without
  // exceptions shows the end there and does not return.
  void OnOver(std::function<void()> hook) { overHook_ = std::move(hook); }

  int64_t NowMicros() override;
  int64_t StartTimeOfDayMicros() override { return body_.StartTimeOfDayMicros; }
  CalendarDate Today() override;
  void WaitUntil(int64_t untilMicros, bool wakeOnInput) override;
  void IdlePoll() override;
  void SpeakerTone(int hz) override;
  void SpeakerClicks(int count) override;
  void PresentNow() override;
  void GameBegins() override;
  void GameEnded() override;
  bool GraphicsAvailable() override { return body_.GraphicsAvailable; }
  uint32_t ClockSeed() override { return body_.Seed; }
  void ExitMessage(std::string_view utf8Line) override;

 private:
  bool AtEnd() const { return !current_; }
  const ReplayEvent& Peek() const { return *current_; }
  // The next event, taken: the one after it is decoded.
  ReplayEvent Take();
  // Counts the waits and polls of a tick; a record with more than any host can make is refused.
  void CountCall();
  [[noreturn]] void Over();
  void Diverge(const std::string& what);
  // The answers of one wait (op Wait) or poll (op Idle): its deliveries, in order.
  std::vector<ReplayEvent> TakeWait(ReplayOp op);
  void CompareCheckpoint(const ReplayEvent& checkpoint);
  void Deliver(const std::vector<ReplayEvent>& deliveries);
  void CountGame();
  // Showing: sleeps in the window until its clock reaches the recorded moment of the next answer.
  void Pace();
  std::optional<int64_t> NextRecordedNow() const;
  int64_t RealMomentOf(int64_t recordedMicros) const;
  void Rebase();
  void StartShowing();

  bool OnKeyDown(Key key, std::optional<uint8_t> typed) override;
  bool OnKeyUp(Key) override { return false; }
  bool OnTypeCharacter(uint8_t cp437) override;
  bool OnSetFlags(uint8_t) override { return false; }
  void Control(int speedStep, bool pause, bool end);

  ReplayBody body_;
  Options options_;
  std::shared_ptr<const std::vector<uint8_t>> eventBytes_;
  ReplayEventReader reader_;
  std::optional<ReplayEvent> current_;
  int64_t callsTick_ = -1;
  int64_t callsInTick_ = 0;
  int64_t lastNow_ = 0;
  std::optional<int64_t> waitTarget_;
  CalendarDate lastDate_{};
  std::optional<CalendarDate> answeredDate_;
  int games_ = 0;
  std::optional<Divergence> divergence_;
  std::optional<CheckpointMismatch> mismatch_;
  std::array<uint32_t, StateSectionCount> expectedHashes_{};
  int checkpointsCompared_ = 0;
  bool playedToEnd_ = false;
  bool endedByViewer_ = false;
  std::vector<std::function<void(int64_t)>> waitHooks_;
  std::function<void(int)> gameEndedHook_;
  std::function<void(int)> gameBeginsHook_;
  std::function<void(const View&)> viewHook_;
  std::function<void()> overHook_;
  void ViewChanged() {
    if (viewHook_) viewHook_(CurrentView());
  }

  // Showing.
  bool showing_ = false;
  bool paused_ = false;
  int speed_ = 2;  // index into PlaybackSpeeds
  int64_t recordedBase_ = 0;
  int64_t realBase_ = 0;
  int speakerHz_ = 0;
};

}  // namespace korvanex
