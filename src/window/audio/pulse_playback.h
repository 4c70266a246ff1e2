// The speaker's stream to a PulseAudio (or PipeWire) sound server, sized and paused by the game.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

struct pa_context;
struct pa_io_event;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;

namespace korvanex {

// One connection to the server for the program's life, and at most one playback stream on it. The
// stream opens with the first sound, pauses (corks) after a short silence, plays on at the next
// change, and closes only after a long silence. Everything the server is asked happens on the
// connection's own thread, which also fills the stream: the program's thread only wakes it, and
// never waits for the server.
class PulsePlayback {
 public:
  // How much the server holds for the stream in all, and how much it asks for at a time. It gives
  // the card a part of the target (here 4 ms) and asks again whenever a request's worth has
  // played: the larger the requests and the card's part, the fewer the wake-ups of the server and
  // of the filling thread, the later a change is heard (from silence about 11 ms here; measured by
  // bench/window_benchmark.sh, as 14 and 4 ms and 20 and 6 ms were).
  static constexpr int TargetMicros = 18000;
  static constexpr int RequestMicros = 5000;

  struct Timing {
    // Silence this long pauses the stream (it then costs the server nothing).
    int64_t PauseAfterMicros = 200000;
    // Silence this long closes it.
    int64_t CloseAfterMicros = 30000000;
  };
  // Fills the samples the card plays next (the filling thread calls it).
  using Fill = std::function<void(std::span<float>)>;
  // Answers, on the filling thread, whether nothing sounds and no change waits.
  using Idle = std::function<bool()>;
  // Drops every change waiting, on the filling thread, when no stream can be had.
  using Drop = std::function<void()>;

  // Connects to the session's sound server; nullptr when there is none (nothing is started then).
  static std::unique_ptr<PulsePlayback> Connect(int sampleRate, Timing timing, Fill fill, Idle idle,
                                                Drop drop);
  ~PulsePlayback();
  PulsePlayback(const PulsePlayback&) = delete;
  PulsePlayback& operator=(const PulsePlayback&) = delete;

  // The program's thread has a change waiting: plays the stream if it is paused or closed. Cheap
  // while the stream plays; never blocks.
  void Wake();
  // Whether changes can be played, now or once the stream has opened.
  bool Usable() const { return state_.load() != State::Failed; }
  bool StreamOpen() const;
  // Streams opened so far (the first sound opens one; one after every long silence).
  int StreamsOpened() const { return streamsOpened_.load(); }

 private:
  enum class State { Closed, Opening, Playing, Paused, Failed };

  PulsePlayback(Fill fill, Idle idle, Drop drop, int sampleRate, Timing timing);
  bool Start();

  // All below run on the connection's thread.
  static void OnContextState(pa_context* context, void* self);
  static void OnStreamState(pa_stream* stream, void* self);
  static void OnWrite(pa_stream* stream, size_t bytes, void* self);
  static void OnWake(void* self);
  static void OnCloseTimer(void* self);
  void HandleWake();
  void OpenStream();
  void CloseStream();
  void Pause();
  void Play();
  void Fail();
  void ArmCloseTimer();

  Fill fill_;
  Idle idle_;
  Drop drop_;
  int sampleRate_;
  Timing timing_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_io_event* wakeEvent_ = nullptr;
  pa_time_event* closeTimer_ = nullptr;
  int wakeFd_ = -1;
  std::atomic<State> state_{State::Closed};
  std::atomic<int> streamsOpened_{0};
  int64_t idleSinceMicros_ = -1;
  int64_t nextOpenMicros_ = 0;
};

}  // namespace korvanex
