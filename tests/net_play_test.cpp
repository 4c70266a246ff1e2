// Net games of headless sides on loopback: the same game as at one keyboard, over a direct link,
// a relay and an impaired link; desyncs, vanished peers, other versions and a third peer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "net_test_support.h"
#include "store_test_support.h"

namespace korvanex {
namespace {

using namespace std::chrono_literals;
using testing::Child;
using testing::FreeUdpPort;
using testing::ScratchFolder;
using testing::WriteText;

const std::string Headless = KORVANEX_HEADLESS_BINARY;
const std::string Impair = KORVANEX_UDP_IMPAIR_BINARY;

// Player 1 chooses the duel and level 1, turns, fires and thrusts; player 2 does the same with
// player 1's keys on his own keyboard.
constexpr char HostScript[] =
    "20 press space\n60 press s\n65 press s\n70 press s\n80 type 1\n120 down left\n160 up left\n"
    "170 press space\n180 press space\n200 down up\n230 up up\n";
constexpr char JoinScript[] =
    "130 down right\n170 up right\n175 press space\n185 press space\n210 down up\n260 up up\n";
// The same game at one keyboard: every key two ticks later (the input delay), player 2's as the
// second key set.
constexpr char LocalScript[] =
    "22 press space\n62 press s\n67 press s\n72 press s\n82 type 1\n122 down left\n132 down 3\n"
    "162 up left\n172 up 3\n172 press space\n177 press c\n182 press space\n187 press c\n"
    "202 down up\n212 down 2\n232 up up\n262 up 2\n";

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class NetPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteText(dir_ / "host.txt", HostScript);
    WriteText(dir_ / "join.txt", JoinScript);
    WriteText(dir_ / "local.txt", LocalScript);
  }
  std::string At(const std::string& name) const { return (dir_ / name).string(); }
  // One side's arguments: its script, a state dump and a picture at tick 300, its replay.
  std::vector<std::string> Side(const std::string& name, std::vector<std::string> role) const {
    std::vector<std::string> arguments = std::move(role);
    for (const std::string& more : std::vector<std::string>{
             "--script", At(name == "host" ? "host.txt" : "join.txt"), "--until-tick", "400",
             "--state-at", "300:" + At(name + ".json"), "--shot", "300:" + At(name + ".png"),
             "--record", At(name + ".kxr")}) {
      arguments.push_back(more);
    }
    return arguments;
  }
  void ExpectVerified(const std::string& replay) {
    Child verify(Headless, {"--replay", replay, "--verify"}, dir_ / "verify.out");
    EXPECT_EQ(verify.Wait(60s), 0) << verify.Output();
  }
  std::string LocalState() {
    Child local(Headless,
                {"--script", At("local.txt"), "--until-tick", "400", "--state-at",
                 "300:" + At("local.json"), "--shot", "300:" + At("local.png")},
                dir_ / "local.out");
    EXPECT_EQ(local.Wait(60s), 3) << local.Output();
    return Read(dir_ / "local.json");
  }
  // Both sides ended at their stop tick with the same state as the game at one keyboard.
  void ExpectTheLocalGame(Child& host, Child& join) {
    EXPECT_EQ(join.Wait(60s), 3) << join.Output();
    EXPECT_EQ(host.Wait(60s), 3) << host.Output();
    const std::string local = LocalState();
    ASSERT_FALSE(local.empty());
    EXPECT_EQ(Read(dir_ / "host.json"), local);
    EXPECT_EQ(Read(dir_ / "join.json"), local);
    EXPECT_EQ(Read(dir_ / "host.png"), Read(dir_ / "local.png"));
    EXPECT_EQ(Read(dir_ / "join.png"), Read(dir_ / "local.png"));
    ExpectVerified(At("host.kxr"));
    ExpectVerified(At("join.kxr"));
  }

  // A relay for one game, keeping its replay in "kept", and player 1 (the first to come) there.
  void StartRelayGame() {
    const uint16_t port = FreeUdpPort();
    relay_ =
        std::make_unique<Child>(Headless,
                                std::vector<std::string>{"--serve", std::to_string(port), "--games",
                                                         "1", "--replays", At("kept")},
                                dir_ / "relay.out");
    std::this_thread::sleep_for(200ms);
    relayAddress_ = "127.0.0.1:" + std::to_string(port);
    host_ = std::make_unique<Child>(
        Headless, Side("host", {"--join", relayAddress_, "--input-delay", "2"}), dir_ / "host.out");
    std::this_thread::sleep_for(300ms);
  }

  ScratchFolder dir_;
  std::unique_ptr<Child> relay_;
  std::unique_ptr<Child> host_;
  std::string relayAddress_;
};

TEST_F(NetPlay, ADirectGameIsTheGameAtOneKeyboard) {
  const uint16_t port = FreeUdpPort();
  Child host(Headless, Side("host", {"--host", std::to_string(port), "--input-delay", "2"}),
             dir_ / "host.out");
  Child join(Headless, Side("join", {"--join", "127.0.0.1:" + std::to_string(port)}),
             dir_ / "join.out");
  ExpectTheLocalGame(host, join);
  EXPECT_NE(join.Output().find("playing as player 2, input delay 2"), std::string::npos)
      << join.Output();
}

TEST_F(NetPlay, AGameThroughTheRelayIsTheSameAndTheRelayKeepsItsReplay) {
  StartRelayGame();
  Child& relay = *relay_;
  Child& host = *host_;
  Child join(Headless, Side("join", {"--join", relayAddress_}), dir_ / "join.out");
  ExpectTheLocalGame(host, join);
  // The players stopped at their tick; the relay saw them go and kept the game.
  relay.Wait(20s);
  EXPECT_NE(relay.Output().find("replay is"), std::string::npos) << relay.Output();
  ExpectVerified(At("kept/net-game-1.kxr"));
  EXPECT_NE(host.Output().find("player 1 through a relay"), std::string::npos) << host.Output();
}

TEST_F(NetPlay, AnImpairedLinkStallsButNeverDiffers) {
  const uint16_t port = FreeUdpPort();
  const uint16_t impaired = FreeUdpPort();
  // 10 ms each way with 5 ms of jitter (which reorders) and 3 % of the datagrams lost.
  Child link(Impair, {std::to_string(impaired), std::to_string(port), "10", "5", "3", "60", "9"},
             dir_ / "link.out");
  Child host(Headless, Side("host", {"--host", std::to_string(port), "--input-delay", "2"}),
             dir_ / "host.out");
  std::this_thread::sleep_for(100ms);
  Child join(Headless, Side("join", {"--join", "127.0.0.1:" + std::to_string(impaired)}),
             dir_ / "join.out");
  ExpectTheLocalGame(host, join);
}

TEST_F(NetPlay, WithoutAFixedDelayTheDelayFollowsTheRoundTrip) {
  const uint16_t port = FreeUdpPort();
  const uint16_t impaired = FreeUdpPort();
  // 65 ms each way: a round trip of about 130 ms asks for 3 ticks.
  Child link(Impair, {std::to_string(impaired), std::to_string(port), "65", "0", "0", "60", "1"},
             dir_ / "link.out");
  WriteText(dir_ / "short.txt", "20 press space\n");
  Child host(Headless,
             {"--host", std::to_string(port), "--script", At("short.txt"), "--until-tick", "150",
              "--record", At("host.kxr")},
             dir_ / "host.out");
  std::this_thread::sleep_for(100ms);
  Child join(Headless,
             {"--join", "127.0.0.1:" + std::to_string(impaired), "--until-tick", "150", "--record",
              At("join.kxr")},
             dir_ / "join.out");
  EXPECT_EQ(join.Wait(60s), 3) << join.Output();
  EXPECT_EQ(host.Wait(60s), 3) << host.Output();
  for (const Child* side : {&host, &join}) {
    EXPECT_NE(side->Output().find("(adapting)"), std::string::npos) << side->Output();
    EXPECT_NE(side->Output().find("input delay at the end 3"), std::string::npos) << side->Output();
  }
  ExpectVerified(At("host.kxr"));
  ExpectVerified(At("join.kxr"));
}

// The tick a side's standard error names for the desync.
int64_t DesyncTick(const std::string& output) {
  const std::string words = "differ from tick ";
  const size_t at = output.find(words);
  if (at == std::string::npos) return -1;
  return std::strtoll(output.c_str() + at + words.size(), nullptr, 10);
}

TEST_F(NetPlay, ADesyncStopsBothSidesWithinASecond) {
  const uint16_t port = FreeUdpPort();
  Child host(Headless, Side("host", {"--host", std::to_string(port), "--input-delay", "2"}),
             dir_ / "host.out");
  Child join(Headless,
             Side("join", {"--join", "127.0.0.1:" + std::to_string(port), "--net-spoil-at", "150"}),
             dir_ / "join.out");
  EXPECT_EQ(join.Wait(60s), 1) << join.Output();
  EXPECT_EQ(host.Wait(60s), 1) << host.Output();
  for (const Child* side : {&host, &join}) {
    const std::string output = side->Output();
    EXPECT_NE(output.find("Spiel nicht mehr gleich"), std::string::npos) << output;
    const int64_t tick = DesyncTick(output);
    EXPECT_GE(tick, 150) << output;
    EXPECT_LE(tick, 150 + 18) << "later than a second of game time: " << output;
  }
  // Both kept their replays for the diagnosis: the sound side's verifies, the spoilt side's ends
  // in a state its keys do not give.
  ExpectVerified(At("host.kxr"));
  Child verify(Headless, {"--replay", At("join.kxr"), "--verify"}, dir_ / "verify.out");
  EXPECT_EQ(verify.Wait(60s), 1) << verify.Output();
  EXPECT_NE(verify.Output().find("MISMATCH"), std::string::npos) << verify.Output();
}

TEST_F(NetPlay, TheRelayCatchesADesyncToo) {
  StartRelayGame();
  Child& relay = *relay_;
  Child& host = *host_;
  Child join(Headless, Side("join", {"--join", relayAddress_, "--net-spoil-at", "150"}),
             dir_ / "join.out");
  EXPECT_EQ(join.Wait(60s), 1) << join.Output();
  EXPECT_EQ(host.Wait(60s), 1) << host.Output();
  EXPECT_EQ(relay.Wait(20s), 1) << relay.Output();
  for (const Child* side : {&host, &join, &relay}) {
    const int64_t tick = DesyncTick(side->Output());
    EXPECT_GE(tick, 150) << side->Output();
    EXPECT_LE(tick, 150 + 18) << side->Output();
  }
  ExpectVerified(At("kept/net-game-1.kxr"));
}

TEST_F(NetPlay, AVanishedPeerEndsTheOtherSideWithinTenSeconds) {
  const uint16_t port = FreeUdpPort();
  WriteText(dir_ / "long.txt", "20 press space\n80 type 1\n");
  Child host(Headless,
             {"--host", std::to_string(port), "--input-delay", "2", "--script", At("long.txt"),
              "--until-tick", "100000000"},
             dir_ / "host.out");
  Child join(Headless, {"--join", "127.0.0.1:" + std::to_string(port), "--until-tick", "100000000"},
             dir_ / "join.out");
  std::this_thread::sleep_for(1500ms);
  join.Kill();
  const auto killed = std::chrono::steady_clock::now();
  EXPECT_EQ(host.Wait(15s), 1) << host.Output();
  EXPECT_LT(std::chrono::steady_clock::now() - killed, 10s);
  EXPECT_NE(host.Output().find("lost the connection"), std::string::npos) << host.Output();
}

TEST_F(NetPlay, AnotherVersionIsRefusedOnBothSides) {
  const uint16_t port = FreeUdpPort();
  Child host(Headless, {"--host", std::to_string(port)}, dir_ / "host.out");
  Child join(Headless,
             {"--join", "127.0.0.1:" + std::to_string(port), "--net-claim-version", "0.0-old"},
             dir_ / "join.out");
  EXPECT_EQ(join.Wait(20s), 1) << join.Output();
  std::this_thread::sleep_for(200ms);
  host.Kill();
  for (const std::string& output : {host.Output(), join.Output()}) {
    EXPECT_NE(output.find("korvanex 0.0-old"), std::string::npos) << output;
    EXPECT_NE(output.find("korvanex " KORVANEX_TEST_PROGRAM_VERSION), std::string::npos) << output;
  }
}

TEST_F(NetPlay, AThirdPeerIsRefusedPolitely) {
  const uint16_t port = FreeUdpPort();
  const std::string address = "127.0.0.1:" + std::to_string(port);
  WriteText(dir_ / "long.txt", "20 press space\n");
  Child host(
      Headless,
      {"--host", std::to_string(port), "--script", At("long.txt"), "--until-tick", "100000000"},
      dir_ / "host.out");
  Child join(Headless, {"--join", address, "--until-tick", "100000000"}, dir_ / "join.out");
  // The third comes once the two play.
  for (int k = 0; k < 1000 && join.Output().find("playing as player 2") == std::string::npos; ++k) {
    std::this_thread::sleep_for(10ms);
  }
  Child third(Headless, {"--join", address}, dir_ / "third.out");
  EXPECT_EQ(third.Wait(20s), 1) << third.Output();
  EXPECT_NE(third.Output().find("two players"), std::string::npos) << third.Output();
  // The game of the two goes on.
  EXPECT_EQ(host.Wait(100ms), -1);
}

}  // namespace
}  // namespace korvanex
