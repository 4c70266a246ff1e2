// Recording a run: every answer of the inner host goes into the stream as the game receives it.
#include "replay/recording_host.h"

#include <cstdio>

#include "pc/machine.h"

namespace korvanex {

// Sits between the game and an inner host and turns the answers into one ordered event stream in
// writer_. Constants such as the seed stay out of the stream; RawBodySoFar adds them when a body
// is encoded. A Listening guard makes the recorder the keyboard's listener for the length of an
// inner call, and Deliver then writes the event at once inside a wait or poll, or else parks it in
// held_ until the next one begins. GameBegins and GameEnded mark the games and fix the header that
// later replays are built from.
RecordingHost::Listening::Listening(RecordingHost& host) : previous_(Keyboard().Listener()) {
  Keyboard().SetListener(&host);
}
RecordingHost::Listening::~Listening() {
  Keyboard().SetListener(previous_);
}

RecordingHost::RecordingHost(Host& inner, Options options)
    : inner_(inner), options_(std::move(options)) {}

RecordingHost::~RecordingHost() {
  // Cleared only if it is still this object, so that a listener set by someone else survives and
  // no dangling pointer stays behind.
  if (Keyboard().Listener() == this) Keyboard().SetListener(nullptr);
}

int64_t RecordingHost::NowMicros() {
  const int64_t now = inner_.NowMicros();
  writer_.Now(now);
  lastNow_ = now;
  return now;
}

int64_t RecordingHost::StartTimeOfDayMicros() {
  if (!startTimeOfDay_) startTimeOfDay_ = inner_.StartTimeOfDayMicros();
  return *startTimeOfDay_;
}

CalendarDate RecordingHost::Today() {
  const CalendarDate date = inner_.Today();
  ReplayEvent event;
  event.Op = ReplayOp::Today;
  // The date is packed into decimal digits: 9 March 2024 becomes 20240309.
  event.Value = int64_t{date.Year} * 10000 + date.Month * 100 + date.Day;
  writer_.Add(event);
  lastDate_ = date;
  return date;
}

void RecordingHost::TakeCheckpoint() {
  const int64_t tick = TicksSinceStartAt(StartTimeOfDayMicros(), lastNow_);
  // One checkpoint per tick at most; the starting value of -1 lets tick 0 through.
  if (tick <= lastCheckpointTick_) return;
  lastCheckpointTick_ = tick;
  auto hashes = StateSectionHashes();
  for (uint32_t& hash : hashes) hash &= CheckpointHashMask;
  ReplayEvent event;
  event.Op = ReplayOp::Checkpoint;
  event.Value = tick;
  for (int section = 0; section < StateSectionCount; ++section) {
    // Only changed sections are stored, in ascending bit order: if sections 0 and 3 changed, Mask
    // is 9 and Hashes holds two values. Tick 0 stores every section, since a hash of zero would
    // otherwise equal the initial lastHashes_ and be left out.
    if (hashes[section] != lastHashes_[section] || tick == 0) {
      event.Mask |= 1u << section;
      event.Hashes.push_back(hashes[section]);
    }
  }
  lastHashes_ = hashes;
  writer_.Add(event);
}

void RecordingHost::WaitUntil(int64_t untilMicros, bool wakeOnInput) {
  if (options_.Checkpoints) TakeCheckpoint();
  // Held deliveries reached the keyboard before this wait, so they must precede its events;
  // clearing them keeps them from being written twice.
  writer_.AddEncoded(held_);
  held_.clear();
  writer_.WaitBegins(untilMicros);
  {
    const Listening listening(*this);
    inWait_ = true;
    try {
      inner_.WaitUntil(untilMicros, wakeOnInput);
    } catch (...) {
      // Without this reset, later deliveries outside a wait would go straight into the stream
      // instead of being held.
      inWait_ = false;
      throw;
    }
    inWait_ = false;
  }
  writer_.Add(ReplayOp::Wait);
}

void RecordingHost::IdlePoll() {
  if (options_.Checkpoints) TakeCheckpoint();
  writer_.AddEncoded(held_);
  held_.clear();
  {
    const Listening listening(*this);
    inWait_ = true;
    try {
      inner_.IdlePoll();
    } catch (...) {
      inWait_ = false;
      throw;
    }
    inWait_ = false;
  }
  writer_.Add(ReplayOp::Idle);
}

void RecordingHost::SpeakerTone(int hz) {
  const Listening listening(*this);
  inner_.SpeakerTone(hz);
}

void RecordingHost::SpeakerClicks(int count) {
  const Listening listening(*this);
  inner_.SpeakerClicks(count);
}

void RecordingHost::PresentNow() {
  const Listening listening(*this);
  inner_.PresentNow();
}

void RecordingHost::ExitMessage(std::string_view utf8Line) {
  const Listening listening(*this);
  inner_.ExitMessage(utf8Line);
}

bool RecordingHost::GraphicsAvailable() {
  if (!graphics_) graphics_ = inner_.GraphicsAvailable();
  return *graphics_;
}

uint32_t RecordingHost::ClockSeed() {
  if (!seed_) seed_ = inner_.ClockSeed();
  return *seed_;
}

void RecordingHost::GameBegins() {
  // Written before the inner host is told, so the mark precedes whatever that call leads to.
  writer_.Add(ReplayOp::GameBegins);
  ++games_;
  opening_ = OpenGame();
  ended_.reset();
  inner_.GameBegins();
}

void RecordingHost::GameEnded() {
  writer_.Add(ReplayOp::GameEnded);
  // HeaderSoFar would return an old ended_ header in place of summarizing the game that ends now.
  ended_.reset();
  // Nothing here may stop the game: a replay that cannot be taken is only reported.
  try {
    const ReplayHeader header = HeaderSoFar();
    ended_ = header;
    if (gameEnded_) gameEnded_(header, RawBodySoFar());
  } catch (const std::exception& error) {
    if (!problem_) problem_ = error.what();
  }
  inner_.GameEnded();
}

std::string RecordingHost::RecordedAt() {
  // If the game never asked for the date, the inner host is asked directly, which adds no event to
  // the stream.
  return RecordedText(lastDate_ ? *lastDate_ : inner_.Today(), StartTimeOfDayMicros(), lastNow_);
}

ReplayHeader RecordingHost::HeaderSoFar() {
  ReplayHeader header = SummarizeGame(opening_.value_or(OpenGame()), games_, RecordedAt());
  if (ended_) {
    // A record that goes on after its game: the game's outcome, the state as the record ends.
    const uint64_t hash = header.StateHash;
    header = *ended_;
    header.StateHash = hash;
  }
  return header;
}

std::vector<uint8_t> RecordingHost::RawBodySoFar() const {
  ReplayBody constants;
  // Answers the game has not asked for yet get fixed defaults; asking the inner host here is not
  // possible in a const method and would add nothing the run has used.
  constants.Seed = seed_.value_or(0);
  constants.StartTimeOfDayMicros = startTimeOfDay_.value_or(0);
  constants.GraphicsAvailable = graphics_.value_or(true);
  constants.Store = options_.Store;
  return EncodeBody(constants, writer_.Bytes());
}

std::vector<uint8_t> RecordingHost::ReplaySoFar(ReplayHeader* headerOut) {
  const ReplayHeader header = HeaderSoFar();
  if (headerOut) *headerOut = header;
  return ReplayFileBytes(header, RawBodySoFar());
}

bool RecordingHost::OnKeyDown(Key key, std::optional<uint8_t> typed) {
  if (typed) {
    Deliver(ReplayOp::KeyDownTyped, static_cast<uint8_t>(key), *typed);
  } else {
    Deliver(ReplayOp::KeyDown, static_cast<uint8_t>(key));
  }
  return true;
}
bool RecordingHost::OnKeyUp(Key key) {
  Deliver(ReplayOp::KeyUp, static_cast<uint8_t>(key));
  return true;
}
bool RecordingHost::OnTypeCharacter(uint8_t cp437) {
  Deliver(ReplayOp::TypeCharacter, cp437);
  return true;
}
bool RecordingHost::OnSetFlags(uint8_t flags) {
  Deliver(ReplayOp::SetFlags, flags);
  return true;
}

void RecordingHost::Deliver(ReplayOp op, uint8_t a, uint8_t b) {
  ReplayEvent event;
  event.Op = op;
  event.A = a;
  event.B = b;
  if (inWait_) {
    writer_.Add(event);
  } else {
    EncodeEvent(event, held_);
  }
}

}  // namespace korvanex
