// One side of a net game on the virtual platform: the script types this side's keys, the game
// waits for the other side's, and the replay of what both did is kept.
#include "headless/net_runner.h"

#include <cstdio>
#include <iostream>

#include "headless/output_files.h"
#include "headless/pending_outputs.h"
#include "headless/runner.h"
#include "headless/typing.h"
#include "net/net_host.h"
#include "net/net_session.h"
#include "net/net_store.h"
#include "pc/cp437.h"
#include "program/program.h"
#include "replay/playback_store.h"
#include "replay/recording_host.h"
#include "replay/replay_file.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

// Plays net games from the command line, either as one side with keys from a script or as a relay
// serving game after game. The handshake comes first in both roles and yields a NetSession, whose
// start settles the store contents the game begins with. The real program then runs on a NetHost,
// which takes keys from a NetFront and sits on a quiet VirtualHost; a RecordingHost wrapped around
// it collects the replay. Games that break off leave RunProgram by an exception, and the figures
// and the replay are still written afterwards.
constexpr std::string_view RunnerName = "korvanex-headless: ";
// Player 1 of a headless game waits this long for player 2.
constexpr int JoinerWaitMillis = 60'000;
// The exit status of a net game that broke off.
constexpr int NetFailureStatus = 1;

// Messages go to stderr, so an output written through /dev/stdout is not mixed with them.
void Say(const std::string& line) {
  std::cerr << RunnerName << line << '\n';
}

// The script's events as this side's key events, each as its tick begins.
class ScriptFront : public NetFront {
 public:
  // Keeps a reference, not a copy: the event list has to outlive this object.
  explicit ScriptFront(const std::vector<ScriptEvent>& events) : events_(events) {}

  // next_ moves on through the list, so an event is handed out once, and late ones are caught up.
  // With events at ticks 5, 5 and 9, a call for tick 7 gives the first two and leaves the third.
  // The list must be in tick order, because a later event holds back those behind it.
  void CollectKeys(int64_t tick, std::vector<NetKeyEvent>& out) override {
    while (next_ < events_.size() && events_[next_].Tick <= tick) Add(events_[next_++], out);
  }

 private:
  // The last field tells "no character" apart from a typed character of code 0, since both carry 0
  // in the field before it.
  static NetKeyEvent Down(Key key, std::optional<uint8_t> typed = std::nullopt) {
    return {NetKeyEvent::Op::Down, static_cast<uint8_t>(key), typed.value_or(0), typed.has_value()};
  }
  static NetKeyEvent Up(Key key) {
    return {NetKeyEvent::Op::Up, static_cast<uint8_t>(key), 0, false};
  }

  void Add(const ScriptEvent& event, std::vector<NetKeyEvent>& out) {
    switch (event.What) {
      case ScriptEvent::Action::Press:
      case ScriptEvent::Action::Toggle:
        // A toggle is sent as an ordinary press of the lock key, and down and up both fall in the
        // same tick.
        out.push_back(Down(event.Physical));
        out.push_back(Up(event.Physical));
        break;
      case ScriptEvent::Action::Down:
        out.push_back(Down(event.Physical));
        break;
      case ScriptEvent::Action::Up:
        out.push_back(Up(event.Physical));
        break;
      case ScriptEvent::Action::Type:
        // Characters with a US key become real keystrokes, with Shift held around them where
        // needed: "A" gives Shift down, A down carrying code 65, A up, Shift up.
        for (const char c : Utf8ToCp437(event.Text)) {
          // The cast matters where char is signed: a byte such as 0x82 would otherwise be negative
          // and pass the test for ASCII.
          const auto stroke = static_cast<unsigned char>(c) < 0x80 ? UsKeyFor(c) : std::nullopt;
          if (!stroke) {
            // No US key produces this byte, so it travels as a bare character without a key going
            // down or up.
            out.push_back({NetKeyEvent::Op::Char, static_cast<uint8_t>(c), 0, false});
            continue;
          }
          if (stroke->Shifted) out.push_back(Down(Key::LeftShift));
          out.push_back(Down(stroke->Physical, static_cast<uint8_t>(c)));
          out.push_back(Up(stroke->Physical));
          if (stroke->Shifted) out.push_back(Up(Key::LeftShift));
        }
        break;
      case ScriptEvent::Action::FocusOut:
      case ScriptEvent::Action::FocusIn:
        break;  // a net game does not pause for one side's window
    }
  }

  const std::vector<ScriptEvent>& events_;
  // Index of the first event not yet handed out.
  size_t next_ = 0;
};

// The start player 1 gives: his seed, time, date and store file, and the delay.
NetStart StartOf(const RunnerOptions& options) {
  return MakeNetStart(options.Seed, options.StartTimeOfDayMicros, options.Date,
                      options.Store ? options.Store->string() : "", options.InputDelay);
}

NetSession::Hooks HooksOf(const RunnerOptions& options) {
  NetSession::Hooks hooks;
  hooks.JoinerWaitMillis = JoinerWaitMillis;
  // Replaces just the program version in the hello; the replay format and protocol numbers stay as
  // they are.
  if (options.ClaimVersion) hooks.Hello.Program = *options.ClaimVersion;
  return hooks;
}

// The platform under a net host takes only its messages (its time does not move).
VirtualHost::Options QuietOuter() {
  VirtualHost::Options options;
  // The options refuse --speaker-log for net play, so the log would have no reader.
  options.KeepSpeakerLog = false;
  return options;
}

// The input delay comes from the session and not from the options, as it may have been chosen or
// adapted there.
void SayFigures(const NetSession& session) {
  const NetSession::Figures figures = session.TakeFigures();
  Say("net: " + std::to_string(figures.BytesSent) + " bytes sent, " +
      std::to_string(figures.BytesReceived) + " received, " +
      std::to_string(figures.HashesCompared) + " hashes compared, " +
      std::to_string(figures.MessagesDropped) + " messages dropped, longest stall " +
      std::to_string(figures.LongestStallMicros / 1000) + " ms, input delay at the end " +
      std::to_string(session.InputDelay()));
}

}  // namespace

// Expects exactly one of HostPort and Join to be set, which the option check ensures: Join is read
// without a test when HostPort is empty. The steps are handshake, scratch store, hosts, program
// run, then outputs and replay.
int RunNetPlayer(const RunnerOptions& options, const std::vector<ScriptEvent>& events) {
  std::optional<NetSession> session;
  try {
    if (options.HostPort) {
      Say("waiting for player 2 on UDP port " + std::to_string(*options.HostPort));
      session.emplace(NetSession::HostGame(*options.HostPort, StartOf(options), HooksOf(options)));
    } else {
      const auto address = ParseNetAddress(*options.Join, DefaultNetPort);
      if (!address) {
        Say("--join '" + *options.Join + "': expected ADDRESS:PORT");
        return BadInputStatus;
      }
      // The start is passed as a function because a joiner's own start counts just when a relay
      // makes him player 1.
      session.emplace(NetSession::JoinGame(
          *address, [&] { return StartOf(options); }, HooksOf(options)));
    }
  } catch (const NetLinkError& error) {
    Say(error.what());
    return NetFailureStatus;
  } catch (const NetGameOver& over) {
    Say(over.English);
    return NetFailureStatus;
  }
  // LocalSide counts from 0, the players from 1.
  Say("playing as player " + std::to_string(session->LocalSide() + 1) +
      (session->ThroughRelay() ? " through a relay" : "") + ", input delay " +
      std::to_string(session->InputDelay()) +
      (session->Start().AdaptiveDelay ? " (adapting)" : ""));

  // Taken from the agreed start and not from this side's --store, so that both sides begin with
  // the same table. The replay gets the same snapshot.
  const StoreSnapshot storeAtStart = StoreSnapshotOf(session->Start());
  int status = 0;
  std::vector<std::string> problems;
  // Both sides play from player 1's store file as it was, each in a scratch copy; the entries the
  // game makes go into this side's own file.
  std::optional<PlaybackStore> store;
  try {
    store.emplace(storeAtStart);
  } catch (const ReplayError& error) {
    Say(error.what());
    return NetFailureStatus;
  }
  // Built after the playback store, so that StoreFilePath() is asked with the scratch copy in
  // place.
  NetStoreMerge merge(options.Store.value_or(std::filesystem::path{}), StoreFilePath());
  VirtualHost outer(QuietOuter());
  ScriptFront front(events);
  NetHost::Options netOptions;
  netOptions.SpoilAtTick = options.SpoilAtTick;
  // The callback holds merge by reference; merge is declared before the host and so outlives it. A
  // failed take-over is reported but leaves the exit status alone.
  netOptions.StoreWritten = [&merge] {
    if (const auto problem = merge.TakeOver()) Say(*problem);
  };
  NetHost net(*session, outer, front, netOptions);
  PendingOutputs outputs(options);
  net.OnWait([&outputs](int64_t tick) { outputs.TakeDue(tick); });
  // As in a run alone: a program waiting for a key that never comes stops after a virtual hour.
  const int64_t until = options.UntilTick.value_or(DefaultTickLimit);
  net.OnWait([until](int64_t tick) {
    // Unwinds out of RunProgram to the HeadlessStop handler below. With --until-tick 100 the first
    // wait at tick 100 or later ends the run.
    if (tick >= until) throw HeadlessStop{};
  });
  std::optional<RecordingHost> recorder;
  if (options.Record) recorder.emplace(net, RecordingHost::Options{storeAtStart, false});
  try {
    // When recording, the program sees the recorder, which passes through to the net host. The
    // cast gives both branches the common type Host&.
    status = RunProgram(recorder ? static_cast<Host&>(*recorder) : net);
    session->Finish();
  } catch (const NetGameOver& over) {
    // A negative tick means the break has no tick to name, so the message leaves it out.
    Say(over.English + (over.Tick >= 0 ? " at tick " + std::to_string(over.Tick) : ""));
    std::cerr << over.German << '\n';
    status = NetFailureStatus;
    // Done just when the game broke off.
    if (const auto problem = KeepEarnedScores(merge)) Say(*problem);
  } catch (const HeadlessStop&) {
    status = StillRunningStatus;
    session->Finish();
  }
  // Reached after a normal end, a stop and a broken game alike, so outputs whose tick never came
  // are still dealt with.
  outputs.TakeRest(net.CurrentTick());
  for (const std::string& line : outer.Diagnostics()) std::cerr << "korvanex: " << line << '\n';
  for (const std::string& line : outer.ExitMessages()) std::cerr << line << '\n';
  SayFigures(*session);
  // This assignment has to come before the replay is written, because it would overwrite a problem
  // added there.
  problems = outputs.Problems();
  if (recorder) {
    if (const auto problem = WriteOutputFile(*options.Record, recorder->ReplaySoFar())) {
      problems.push_back(*problem);
    }
  }
  for (const std::string& problem : problems) Say(problem);
  // A failed output outranks the program's own result: a broken game with status 1 whose replay
  // cannot be written returns BadInputStatus.
  return problems.empty() ? status : BadInputStatus;
}

namespace {

// The relay plays no side: it has no keys of its own.
class NoKeys : public NetFront {
 public:
  void CollectKeys(int64_t, std::vector<NetKeyEvent>&) override {}
};

// Two players who said hello and the start the first of them gave; nullopt when one left first.
struct RelayPlayers {
  // Peer numbers on the link, with -1 for a place not yet taken.
  int First = -1;
  int Second = -1;
  NetStart Start;
};

// Leaves the flush to the caller.
void Refuse(NetLink& link, int peer, NetRefuse refuse) {
  link.Send(peer, EncodeNetMessage(refuse));
  link.DisconnectLater(peer);
}

// Takes players as they come: the first is player 1 and chooses; a third is refused.
std::optional<RelayPlayers> GatherPlayers(NetLink& link, const NetHello& ours) {
  RelayPlayers players;
  std::optional<NetStart> start;
  while (!start) {
    const NetLinkEvent event = link.Service(50);
    if (event.What == NetLinkEvent::Kind::Disconnected) {
      // Just the two seated players matter here; a refused peer going away changes nothing.
      if (event.Peer == players.First || event.Peer == players.Second) {
        Say("a player left before the game began");
        for (const int peer : {players.First, players.Second}) {
          // The second place is still -1 when player 1 leaves before anyone else came.
          if (peer >= 0 && peer != event.Peer) link.DisconnectLater(peer);
        }
        link.Flush();
        return std::nullopt;
      }
      continue;
    }
    if (event.What != NetLinkEvent::Kind::Received) continue;
    const auto message = DecodeNetMessage(event.Bytes);
    if (!message) continue;
    if (const auto* hello = std::get_if<NetHello>(&*message)) {
      // A repeated hello is ignored, so one peer cannot take both places.
      if (event.Peer == players.First || event.Peer == players.Second) continue;
      // Checked before a place is given, so a peer with another version never becomes a player.
      if (const auto mismatch = VersionMismatch(ours, *hello)) {
        Say("refused a player: " + *mismatch);
        Refuse(link, event.Peer,
               {NetRefuse::Reason::Version,
                "the relay runs korvanex " + ours.Program + " (replay format " +
                    std::to_string(ours.ReplayFormat) + ", net protocol " +
                    std::to_string(ours.Protocol) + "), this side " + hello->Program +
                    " (replay format " + std::to_string(hello->ReplayFormat) + ", net protocol " +
                    std::to_string(hello->Protocol) + ")"});
      } else if (players.First < 0) {
        players.First = event.Peer;
        link.Send(event.Peer, EncodeNetMessage(NetWelcome{1, true}));
        Say("player 1 is here");
      } else if (players.Second < 0) {
        players.Second = event.Peer;
        link.Send(event.Peer, EncodeNetMessage(NetWelcome{2, true}));
        link.Send(players.First, EncodeNetMessage(NetPartnerReady{}));
        Say("player 2 is here");
      } else {
        Refuse(link, event.Peer, {NetRefuse::Reason::Full, "this game has its two players"});
      }
      link.Flush();
    } else if (const auto* given = std::get_if<NetStart>(&*message);
               given && event.Peer == players.First && players.Second >= 0) {
      // Player 1's start counts once player 2 is seated; an earlier one, or one from another peer,
      // is dropped. It is forwarded as given, so both sides and the relay play from the same
      // start.
      start = *given;
      link.Send(players.Second, EncodeNetMessage(*given));
      link.Flush();
    }
  }
  players.Start = *start;
  return players;
}

std::filesystem::path RelayReplayFolder(const RunnerOptions& options) {
  if (options.Replays) return *options.Replays;
  return std::filesystem::current_path();
}

}  // namespace

int RunRelay(const RunnerOptions& options) {
  // One link serves all games, so it is opened once, outside the loop.
  std::optional<NetLink> link;
  try {
    link.emplace(NetLink::Listen(*options.ServePort, 6));
  } catch (const NetLinkError& error) {
    Say(error.what());
    return NetFailureStatus;
  }
  NetHello ours = OwnHello();
  if (options.ClaimVersion) ours.Program = *options.ClaimVersion;
  const std::filesystem::path folder = RelayReplayFolder(options);
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  Say("relaying on UDP port " + std::to_string(*options.ServePort) + ", replays into " +
      folder.string());
  int failures = 0;
  for (int game = 1; !options.Games || game <= *options.Games; ++game) {
    const std::optional<RelayPlayers> players = GatherPlayers(*link, ours);
    if (!players) {
      // Cancels the loop's increment: if a player leaves while game 3 is gathering, the next round
      // is game 3 again. So --games counts games that began, and the replay numbers have no gaps.
      --game;
      continue;
    }
    NetSession session =
        NetSession::RelayGame(*link, players->First, players->Second, players->Start, {});
    const StoreSnapshot storeAtStart = StoreSnapshotOf(players->Start);
    VirtualHost outer(QuietOuter());
    NoKeys front;
    NetHost net(session, outer, front, {});
    RecordingHost recorder(net, RecordingHost::Options{storeAtStart, false});
    std::string outcome = "ended";
    try {
      // Inside the try, so a snapshot that cannot be set up fails this game and not the relay.
      const PlaybackStore store(storeAtStart);
      RunProgram(recorder);
      session.Finish();
    } catch (const NetGameOver& over) {
      outcome = over.English + (over.Tick >= 0 ? " at tick " + std::to_string(over.Tick) : "");
      // A failed game does not stop the relay; it makes the exit status 1 once the last game is
      // over.
      ++failures;
      session.Finish();
    } catch (const ReplayError& error) {
      outcome = error.what();
      ++failures;
      session.Finish();
    }
    const std::filesystem::path file = folder / ("net-game-" + std::to_string(game) + ".kxr");
    // Written for broken games too, with what was recorded up to the break.
    if (const auto problem = WriteOutputFile(file, recorder.ReplaySoFar())) Say(*problem);
    Say("game " + std::to_string(game) + " " + outcome + "; its replay is " + file.string());
    SayFigures(session);
  }
  return failures == 0 ? 0 : NetFailureStatus;
}

}  // namespace korvanex
