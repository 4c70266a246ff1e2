// The speaker's stream to a PulseAudio server: connecting, opening, pausing and filling it.
#include "window/audio/pulse_playback.h"

#include <pulse/pulseaudio.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <utility>

#include "window/audio/audio_thread_priority.h"

namespace korvanex {
namespace {

// A stream that would not open is not tried again for this long; changes meanwhile are dropped.
constexpr int64_t RetryOpenMicros = 5000000;

// This is the clock the context's timers run on too, so a due time built from it can be handed to
// them as it is. It is signed, so that -1 can stand for no time noted.
int64_t Now() {
  return static_cast<int64_t>(pa_rtclock_now());
}

}  // namespace

std::unique_ptr<PulsePlayback> PulsePlayback::Connect(int sampleRate, Timing timing, Fill fill,
                                                      Idle idle, Drop drop) {
  // The constructor is private, out of reach of std::make_unique. The object has its owner before
  // Start runs, so when a step fails the destructor releases whatever had been made by then.
  std::unique_ptr<PulsePlayback> playback(
      new PulsePlayback(std::move(fill), std::move(idle), std::move(drop), sampleRate, timing));
  if (!playback->Start()) return nullptr;
  return playback;
}

PulsePlayback::PulsePlayback(Fill fill, Idle idle, Drop drop, int sampleRate, Timing timing)
    : fill_(std::move(fill)),
      idle_(std::move(idle)),
      drop_(std::move(drop)),
      sampleRate_(sampleRate),
      timing_(timing) {}

bool PulsePlayback::Start() {
  loop_ = pa_threaded_mainloop_new();
  if (loop_ == nullptr) return false;
  pa_threaded_mainloop_set_name(loop_, "KorvanexSound");
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
  // Non-blocking, so that the descriptor holds up neither the thread that wakes nor the
  // connection's own.
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0) return false;
  wakeEvent_ = api->io_new(
      api, wakeFd_, PA_IO_EVENT_INPUT,
      [](pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* self) { OnWake(self); },
      this);
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Korvanex");
  pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "korvanex");
  pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "game");
  context_ = pa_context_new_with_proplist(api, "Korvanex", properties);
  pa_proplist_free(properties);
  if (context_ == nullptr) return false;
  pa_context_set_state_callback(context_, &PulsePlayback::OnContextState, this);
  // Only a server that runs already: starting one for a game would outlive it.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
  // Held from before the thread starts, so that the connection cannot change state between a look
  // at it and the wait, which gives the lock up while it sleeps. OnContextState signals once the
  // state is ready or bad.
  pa_threaded_mainloop_lock(loop_);
  if (pa_threaded_mainloop_start(loop_) < 0) {
    pa_threaded_mainloop_unlock(loop_);
    return false;
  }
  // Once, at start-up: a local server answers within a millisecond or two, or refuses at once.
  for (;;) {
    const pa_context_state_t state = pa_context_get_state(context_);
    if (state == PA_CONTEXT_READY) break;
    if (!PA_CONTEXT_IS_GOOD(state)) {
      pa_threaded_mainloop_unlock(loop_);
      return false;
    }
    pa_threaded_mainloop_wait(loop_);
  }
  pa_threaded_mainloop_unlock(loop_);
  return true;
}

// Also clears up after a Start that stopped halfway, hence the null checks. The stream and the
// events go under the lock, as the thread may still be running. The lock must be let go before the
// stop, which waits for a thread that needs it. The context and the loop are freed once that
// thread has ended, and the descriptor after the event that watched it.
PulsePlayback::~PulsePlayback() {
  if (loop_ == nullptr) return;
  pa_threaded_mainloop_lock(loop_);
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
  CloseStream();
  if (closeTimer_ != nullptr) api->time_free(closeTimer_);
  if (wakeEvent_ != nullptr) api->io_free(wakeEvent_);
  if (context_ != nullptr) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
  }
  pa_threaded_mainloop_unlock(loop_);
  pa_threaded_mainloop_stop(loop_);
  if (context_ != nullptr) pa_context_unref(context_);
  pa_threaded_mainloop_free(loop_);
  if (wakeFd_ >= 0) close(wakeFd_);
}

void PulsePlayback::Wake() {
  // Pairs with the fence in Pause: either the filling thread sees the change still waiting and
  // plays on, or this thread sees the stream paused and wakes it.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  const State state = state_.load();
  // While the stream plays or opens, a coming write callback fetches the change, so no system call
  // is spent on it. Failed has no way back, so a wake would achieve nothing there.
  if (state == State::Playing || state == State::Opening || state == State::Failed) return;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
}

bool PulsePlayback::StreamOpen() const {
  const State state = state_.load();
  return state == State::Opening || state == State::Playing || state == State::Paused;
}

void PulsePlayback::OnWake(void* self) {
  auto& playback = *static_cast<PulsePlayback*>(self);
  uint64_t count = 0;
  // Reading sets the counter back to zero; left alone, the descriptor would stay readable and the
  // loop would call again without end. Ten wakes before this read lead to one HandleWake.
  [[maybe_unused]] const ssize_t read_ = read(playback.wakeFd_, &count, sizeof count);
  playback.HandleWake();
}

// The state may have moved on since Wake looked at it: a second wake can find the stream already
// opening or playing, and then nothing is left to do.
void PulsePlayback::HandleWake() {
  switch (state_.load()) {
    case State::Closed:
      // After a refusal at 10 s the next try is allowed from 15 s: a change at 12 s is dropped,
      // one at 16 s opens a stream. The time starts at 0, so the first sound need not wait.
      if (Now() < nextOpenMicros_) {
        drop_();
      } else {
        OpenStream();
      }
      break;
    case State::Paused:
      Play();
      break;
    case State::Opening:
    case State::Playing:
    case State::Failed:
      break;
  }
}

void PulsePlayback::OnContextState(pa_context* context, void* self) {
  auto& playback = *static_cast<PulsePlayback*>(self);
  const pa_context_state_t state = pa_context_get_state(context);
  if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state)) {
    pa_threaded_mainloop_signal(playback.loop_, 0);
  }
  // The server went away: the game plays on silently.
  if (!PA_CONTEXT_IS_GOOD(state)) playback.Fail();
}

// Nothing leads out of Failed. Closing comes first because it takes the stream's callbacks away,
// so no later event of the stream can overwrite the state.
void PulsePlayback::Fail() {
  CloseStream();
  state_.store(State::Failed);
  drop_();
}

void PulsePlayback::OpenStream() {
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(sampleRate_), 1};
  stream_ = pa_stream_new(context_, "Lautsprecher", &spec, nullptr);
  if (stream_ == nullptr) {
    nextOpenMicros_ = Now() + RetryOpenMicros;
    drop_();
    return;
  }
  const auto bytes = [&](int micros) {
    // Whole samples are counted before they become bytes, so that no size ends inside a sample: at
    // 48000 Hz, 18000 microseconds are 864 samples or 3456 bytes, and 5000 are 240 samples or 960
    // bytes.
    return static_cast<uint32_t>(int64_t{micros} * sampleRate_ / 1000000 * sizeof(float));
  };
  pa_buffer_attr attributes{};
  attributes.maxlength = static_cast<uint32_t>(-1);
  attributes.tlength = bytes(TargetMicros);
  // For prebuf, -1 means the whole target: playing starts once that much is filled.
  attributes.prebuf = static_cast<uint32_t>(-1);
  attributes.minreq = bytes(RequestMicros);
  attributes.fragsize = static_cast<uint32_t>(-1);
  pa_stream_set_state_callback(stream_, &PulsePlayback::OnStreamState, this);
  pa_stream_set_write_callback(stream_, &PulsePlayback::OnWrite, this);
  // The target is the whole way to the card: the server divides it between its own buffer and
  // the card's.
  if (pa_stream_connect_playback(stream_, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY, nullptr,
                                 nullptr) < 0) {
    CloseStream();
    nextOpenMicros_ = Now() + RetryOpenMicros;
    drop_();
    return;
  }
  idleSinceMicros_ = -1;
  state_.store(State::Opening);
  streamsOpened_.fetch_add(1);
}

void PulsePlayback::OnStreamState(pa_stream* stream, void* self) {
  auto& playback = *static_cast<PulsePlayback*>(self);
  const pa_stream_state_t state = pa_stream_get_state(stream);
  if (state == PA_STREAM_READY) {
    if (playback.state_.load() == State::Opening) playback.state_.store(State::Playing);
  } else if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
    playback.CloseStream();
    playback.nextOpenMicros_ = Now() + RetryOpenMicros;
    playback.state_.store(State::Closed);
    playback.drop_();
  }
}

void PulsePlayback::OnWrite(pa_stream* stream, size_t bytes, void* self) {
  // Once on this thread, before its first samples (see RaiseToRealTimePriority).
  thread_local const bool raised = RaiseToRealTimePriority();
  static_cast<void>(raised);
  auto& playback = *static_cast<PulsePlayback*>(self);
  // The library may hand out a smaller block than asked for, so this goes on until less than one
  // sample is wanted: of 962 bytes, 960 are filled as 240 samples and 2 are left.
  while (bytes >= sizeof(float)) {
    void* data = nullptr;
    size_t size = bytes - bytes % sizeof(float);
    if (pa_stream_begin_write(stream, &data, &size) < 0 || data == nullptr) return;
    size -= size % sizeof(float);
    playback.fill_(std::span<float>(static_cast<float*>(data), size / sizeof(float)));
    pa_stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE);
    bytes -= size;
  }
  if (!playback.idle_()) {
    playback.idleSinceMicros_ = -1;
    return;
  }
  const int64_t now = Now();
  // Silence counts from the first request that finds the speaker idle, and is looked at again when
  // the server next asks: with the default timing, idle first seen at 1.0 s pauses the stream at
  // the first request from 1.2 s on.
  if (playback.idleSinceMicros_ < 0) {
    playback.idleSinceMicros_ = now;
  } else if (now - playback.idleSinceMicros_ >= playback.timing_.PauseAfterMicros) {
    playback.Pause();
  }
}

void PulsePlayback::Pause() {
  // Stored before idle_ is asked again: in the other order a change could slip in between, unseen
  // by both threads, and wait in a paused stream.
  state_.store(State::Paused);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (!idle_()) {  // a change came meanwhile
    state_.store(State::Playing);
    return;
  }
  pa_operation* operation = pa_stream_cork(stream_, 1, nullptr, nullptr);
  if (operation != nullptr) pa_operation_unref(operation);
  idleSinceMicros_ = -1;
  ArmCloseTimer();
}

void PulsePlayback::Play() {
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
  if (closeTimer_ != nullptr) {
    api->time_free(closeTimer_);
    closeTimer_ = nullptr;
  }
  // The silence still held would come first: dropped, the server asks for a whole buffer anew
  // and starts once it has it, so the first change is heard as soon as in a playing stream.
  for (pa_operation* operation :
       {pa_stream_flush(stream_, nullptr, nullptr), pa_stream_cork(stream_, 0, nullptr, nullptr)}) {
    if (operation != nullptr) pa_operation_unref(operation);
  }
  state_.store(State::Playing);
}

void PulsePlayback::ArmCloseTimer() {
  const auto due = static_cast<pa_usec_t>(Now() + timing_.CloseAfterMicros);
  // A timer can be left from a stream that the server ended while it was paused; it is moved to
  // the new time, so that there is one at most.
  if (closeTimer_ != nullptr) {
    pa_context_rttime_restart(context_, closeTimer_, due);
    return;
  }
  closeTimer_ = pa_context_rttime_new(
      context_, due,
      [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
        OnCloseTimer(self);
      },
      this);
}

void PulsePlayback::OnCloseTimer(void* self) {
  auto& playback = *static_cast<PulsePlayback*>(self);
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(playback.loop_);
  api->time_free(playback.closeTimer_);
  playback.closeTimer_ = nullptr;
  // OnStreamState and Fail leave the timer armed, so it can fire when no paused stream is there to
  // close.
  if (playback.state_.load() != State::Paused) return;
  playback.CloseStream();
  playback.state_.store(State::Closed);
  // A change that came as it closed opens it again.
  if (!playback.idle_()) playback.HandleWake();
}

void PulsePlayback::CloseStream() {
  if (stream_ == nullptr) return;
  // The callbacks go before the disconnect. Otherwise the end of a stream closed on purpose would
  // reach OnStreamState, which would hold back the next opening by RetryOpenMicros.
  pa_stream_set_state_callback(stream_, nullptr, nullptr);
  pa_stream_set_write_callback(stream_, nullptr, nullptr);
  pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
  stream_ = nullptr;
}

}  // namespace korvanex
