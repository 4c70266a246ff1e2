// Tests of the speaker's stream to a sound server, against a private PulseAudio with a null sink:
// it plays, pauses through a short silence, closes after a long one, and opens off the caller.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "sound_output/speaker_stream.h"
#include "window/audio/pulse_playback.h"

extern char** environ;

namespace korvanex {
namespace {

using namespace std::chrono_literals;

int64_t Micros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A PulseAudio server of the test's own, with a null sink, reached through PULSE_SERVER.
class PrivateSoundServer {
 public:
  PrivateSoundServer() {
    directory_ =
        std::filesystem::temp_directory_path() / ("korvanex-pulse-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory_);
    const std::string socket = (directory_ / "native").string();
    const std::string protocol =
        "module-native-protocol-unix socket=" + socket + " auth-anonymous=1";
    std::vector<std::string> arguments = {"pulseaudio",
                                          "-n",
                                          "--daemonize=no",
                                          "--exit-idle-time=-1",
                                          "--log-target=stderr",
                                          "--log-level=0",
                                          "-L",
                                          protocol,
                                          "-L",
                                          "module-null-sink sink_name=test rate=48000"};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    setenv("PULSE_RUNTIME_PATH", directory_.c_str(), 1);
    setenv("PULSE_STATE_PATH", directory_.c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    if (posix_spawnp(&server_, "pulseaudio", nullptr, nullptr, argv.data(), environ) != 0) {
      server_ = -1;
      return;
    }
    for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i)
      std::this_thread::sleep_for(25ms);
    std::this_thread::sleep_for(100ms);  // the socket appears a moment before it is served
    // A card plays on at its pace whatever it is given; the null sink stops taking a newly
    // started stream's samples unless something listens to it.
    std::vector<std::string> listen = {"parec",
                                       "-d",
                                       "test.monitor",
                                       "--latency-msec=100",
                                       "--format=float32le",
                                       "--rate=48000",
                                       "--channels=1",
                                       "--file-format=wav",
                                       "/dev/null"};
    std::vector<char*> listenArgv;
    for (auto& argument : listen) listenArgv.push_back(argument.data());
    listenArgv.push_back(nullptr);
    if (posix_spawnp(&listener_, "parec", nullptr, nullptr, listenArgv.data(), environ) != 0)
      listener_ = -1;
    std::this_thread::sleep_for(200ms);
  }
  ~PrivateSoundServer() {
    for (const pid_t child : {listener_, server_}) {
      if (child <= 0) continue;
      kill(child, SIGTERM);
      waitpid(child, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
  bool Started() const { return server_ > 0 && listener_ > 0; }

 private:
  std::filesystem::path directory_;
  pid_t server_ = -1;
  pid_t listener_ = -1;
};

// The speaker as the window plays it, counting what the card asked for.
struct Speaker {
  SpeakerStream Stream;
  std::atomic<int64_t> Pulled{0};
  std::atomic<int64_t> Sounding{0};  // samples pulled that were not silent
  std::unique_ptr<PulsePlayback> Playback;

  explicit Speaker(PulsePlayback::Timing timing) {
    Playback = PulsePlayback::Connect(
        SpeakerStream::SampleRate, timing,
        [this](std::span<float> samples) {
          Stream.Pull(Micros(), samples);
          Pulled += static_cast<int64_t>(samples.size());
          for (const float sample : samples) Sounding += sample != 0.0F ? 1 : 0;
        },
        [this] { return Stream.Idle(); }, [this] { Stream.Discard(); });
  }
  void Tone(int hz) {
    Stream.Tone(Micros(), hz);
    Playback->Wake();
  }
};

// The null sink takes a while to start taking the first stream's samples after the server has
// started: a first stream plays until it does.
void WarmUp() {
  Speaker speaker({100000, 100000});
  if (!speaker.Playback) return;
  speaker.Tone(1000);
  for (int i = 0; i < 300; ++i) {
    const int64_t pulled = speaker.Pulled;
    std::this_thread::sleep_for(10ms);
    if (speaker.Pulled - pulled > 0 && speaker.Pulled > SpeakerStream::SampleRate / 4) break;
  }
}

// Waits up to a second for a condition.
template <typename Condition>
bool Within(Condition condition) {
  for (int i = 0; i < 200; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return condition();
}

constexpr PulsePlayback::Timing ShortTiming{100000, 800000};

TEST(PulsePlayback, WithoutAServerThereIsNone) {
  const char* before = std::getenv("PULSE_SERVER");
  const std::string saved = before != nullptr ? before : "";
  setenv("PULSE_SERVER", "unix:/nonexistent/korvanex/native", 1);
  Speaker speaker(ShortTiming);
  EXPECT_EQ(speaker.Playback, nullptr);
  if (before != nullptr) {
    setenv("PULSE_SERVER", saved.c_str(), 1);
  } else {
    unsetenv("PULSE_SERVER");
  }
}

TEST(PulsePlayback, OneStreamThroughShortSilencesAndANewOneAfterALongSilence) {
  PrivateSoundServer server;
  ASSERT_TRUE(server.Started()) << "pulseaudio or parec could not be started";
  WarmUp();
  Speaker speaker(ShortTiming);
  ASSERT_NE(speaker.Playback, nullptr);
  // Connected, but nothing opened before the first sound.
  EXPECT_FALSE(speaker.Playback->StreamOpen());
  EXPECT_EQ(speaker.Playback->StreamsOpened(), 0);

  // The first sound opens the stream on the stream's own thread.
  speaker.Tone(1000);
  ASSERT_TRUE(Within([&] { return speaker.Sounding > 0; })) << "the first tone was not played";
  EXPECT_EQ(speaker.Playback->StreamsOpened(), 1);

  // While it sounds the card keeps asking (at about the rate it plays, but the null sink's pace
  // wavers over half a second).
  const int64_t pulledAt = speaker.Pulled;
  const int64_t from = Micros();
  std::this_thread::sleep_for(500ms);
  const double seconds = (Micros() - from) / 1e6;
  const double rate = (speaker.Pulled - pulledAt) / seconds;
  EXPECT_GT(rate, SpeakerStream::SampleRate * 0.5);
  EXPECT_LT(rate, SpeakerStream::SampleRate * 1.5);

  // Short silences: the stream pauses (no more requests) and plays again, the same stream.
  for (int round = 0; round < 3; ++round) {
    speaker.Tone(0);
    std::this_thread::sleep_for(400ms);
    const int64_t paused = speaker.Pulled;
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(speaker.Pulled, paused) << "a paused stream was still asked for samples";
    EXPECT_TRUE(speaker.Playback->StreamOpen());
    const int64_t sounded = speaker.Sounding;
    speaker.Tone(600 + 100 * round);
    EXPECT_TRUE(Within([&] { return speaker.Sounding > sounded; })) << "round " << round;
  }
  EXPECT_EQ(speaker.Playback->StreamsOpened(), 1);

  // A long silence closes it; the next sound opens a new one and is heard.
  speaker.Tone(0);
  std::this_thread::sleep_for(1500ms);
  EXPECT_FALSE(speaker.Playback->StreamOpen());
  const int64_t sounded = speaker.Sounding;
  speaker.Tone(440);
  EXPECT_TRUE(Within([&] { return speaker.Sounding > sounded; }));
  EXPECT_EQ(speaker.Playback->StreamsOpened(), 2);
}

TEST(PulsePlayback, ASoundingToneIsNeverPaused) {
  PrivateSoundServer server;
  ASSERT_TRUE(server.Started()) << "pulseaudio or parec could not be started";
  WarmUp();
  Speaker speaker(ShortTiming);
  ASSERT_NE(speaker.Playback, nullptr);
  speaker.Tone(1000);
  ASSERT_TRUE(Within([&] { return speaker.Sounding > 0; }));
  // Far longer than the pause after silence: every sample the card asks for sounds.
  const int64_t pulled = speaker.Pulled;
  const int64_t sounding = speaker.Sounding;
  std::this_thread::sleep_for(600ms);
  EXPECT_GT(speaker.Pulled - pulled, SpeakerStream::SampleRate / 2);
  EXPECT_EQ(speaker.Pulled - pulled, speaker.Sounding - sounding);
}

TEST(PulsePlayback, ChangesRacingThePauseAreAllPlayed) {
  // Changes that come just as the stream decides to pause must wake it: every tone is heard.
  PrivateSoundServer server;
  ASSERT_TRUE(server.Started()) << "pulseaudio or parec could not be started";
  WarmUp();
  Speaker speaker({5000, 30000000});
  ASSERT_NE(speaker.Playback, nullptr);
  for (int i = 0; i < 40; ++i) {
    const int64_t sounded = speaker.Sounding;
    speaker.Tone(800);
    ASSERT_TRUE(Within([&] { return speaker.Sounding > sounded; })) << "tone " << i;
    speaker.Tone(0);
    std::this_thread::sleep_for(std::chrono::microseconds(4000 + (i * 7919) % 3000));
  }
  EXPECT_EQ(speaker.Playback->StreamsOpened(), 1);
}

}  // namespace
}  // namespace korvanex
