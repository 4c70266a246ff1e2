// The net messages, addresses, delays and whose keys count: the parts of net play without a link.
#include <gtest/gtest.h>

#include "net/net_link.h"
#include "net/net_message.h"
#include "net/net_session.h"
#include "net/side_keys.h"

namespace korvanex {
namespace {

// Feeds both the round-trip test and the length test below, so a new message kind added here is
// covered by both. The start and the two input kinds also appear with little or nothing in them,
// because an empty list must survive the coding as well as a full one.
std::vector<NetMessage> SampleMessages() {
  NetStart start;
  start.Seed = 77;
  // The braces make the product 64 bits wide: 23 hours are 82,800,000,000 microseconds, too many
  // for a 32-bit int. The extra 5 keeps the low digits from being all zero.
  start.StartTimeOfDayMicros = int64_t{23} * 3600 * 1000000 + 5;
  start.Year = 2031;
  start.Month = 2;
  start.Day = 28;
  start.InputDelay = 3;
  start.AdaptiveDelay = true;
  start.StoreKind = 3;
  // A length of 400 does not fit in one byte, so a count cut to 8 bits would come back as 144 and
  // fail the comparison.
  start.Store = std::vector<uint8_t>(400, 0xA5);
  NetInput input{1, 123456, {}};
  input.Events = {{NetKeyEvent::Op::Down, static_cast<uint8_t>(Key::Left), 0, false},
                  {NetKeyEvent::Op::Down, static_cast<uint8_t>(Key::A), 'a', true},
                  {NetKeyEvent::Op::Up, static_cast<uint8_t>(Key::Left), 0, false},
                  {NetKeyEvent::Op::Char, 0x84, 0, false}};
  // The hash has eight different bytes, so a lost or misplaced one shows. The recent inputs put a
  // filled tick between two empty ones, which checks that events stay with their own tick.
  return {NetHello{"1.0", 1, NetProtocolVersion},
          NetWelcome{1, true},
          NetWelcome{2, false},
          NetRefuse{NetRefuse::Reason::Version, "the host runs korvanex 1.0"},
          start,
          NetStart{},
          input,
          NetInput{0, 0, {}},
          NetStateHash{0, 99, 0x0123456789ABCDEFull},
          NetDesync{4000},
          NetPartnerReady{},
          NetBye{},
          NetDelay{4},
          NetRecentInputs{1, 77, {{}, input.Events, {}}}};
}

TEST(NetMessage, EveryKindComesBackAsItWent) {
  for (const NetMessage& message : SampleMessages()) {
    const std::vector<uint8_t> bytes = EncodeNetMessage(message);
    const auto decoded = DecodeNetMessage(bytes);
    // Stops the test here, since the next line dereferences the result.
    ASSERT_TRUE(decoded) << "kind " << message.index();
    EXPECT_EQ(*decoded, message) << "kind " << message.index();
  }
}

// Only the exact length may decode. Every shorter prefix is tried, starting with no bytes at all,
// then the whole message with one byte too many, so the decoder must both check before it reads
// and notice what is left over.
TEST(NetMessage, CutOrLengthenedMessagesAreDropped) {
  for (const NetMessage& message : SampleMessages()) {
    const std::vector<uint8_t> bytes = EncodeNetMessage(message);
    for (size_t length = 0; length < bytes.size(); ++length) {
      EXPECT_FALSE(DecodeNetMessage(std::span(bytes).first(length)))
          << "kind " << message.index() << " cut to " << length;
    }
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(DecodeNetMessage(longer)) << "kind " << message.index();
  }
}

TEST(NetMessage, ForeignOrImpossibleMessagesAreDropped) {
  // Starts from a valid encoding and overwrites a single byte, leaving the length alone. An offset
  // past the end makes at() throw, so a wrong offset fails the test instead of writing outside the
  // buffer.
  const auto spoilt = [](const NetMessage& message, size_t at, uint8_t value) {
    std::vector<uint8_t> bytes = EncodeNetMessage(message);
    bytes.at(at) = value;
    return bytes;
  };
  // A possible date, so that the overwritten byte is what makes each start message below
  // impossible. The remaining defaults do decode, as the empty NetStart among the samples shows.
  NetStart start;
  start.Year = 2000;
  start.Month = 1;
  start.Day = 1;
  // The offsets follow the encoded layout: the protocol version is byte 2, the kind byte 3, and
  // the body begins at 4. In a start message 4 bytes of seed, 8 of time and 2 of year put the
  // month at 18, the delay at 20 and the store kind at 22. In an input the side is byte 4, the
  // event count byte 9 and the first event's operation byte 10. A change of layout must be
  // followed here.
  const struct {
    const char* What;
    std::vector<uint8_t> Bytes;
  } cases[] = {
      {"another magic", spoilt(NetBye{}, 0, 'X')},
      {"an unknown kind", spoilt(NetBye{}, 3, 200)},
      {"another version's input", spoilt(NetInput{0, 1, {}}, 2, NetProtocolVersion + 1)},
      {"a side that is no side", spoilt(NetInput{0, 1, {}}, 4, 2)},
      {"a player 3", spoilt(NetWelcome{2, false}, 4, 3)},
      {"a flag of 2", spoilt(NetWelcome{2, false}, 5, 2)},
      {"a month 13", spoilt(start, 4 + 4 + 8 + 2, 13)},
      {"a delay of 0", spoilt(start, 4 + 4 + 8 + 4, 0)},
      {"an unknown store kind", spoilt(start, 4 + 4 + 8 + 6, 9)},
      {"an unknown key operation",
       spoilt(NetInput{0, 1, {{NetKeyEvent::Op::Up, 5, 0, false}}}, 4 + 6, 7)},
      {"too many events", spoilt(NetInput{0, 1, {}}, 4 + 5, MostKeyEventsPerTick + 1)},
      {"too many recent ticks", spoilt(NetRecentInputs{0, 1, {}}, 4 + 5, MostRecentInputs + 1)},
      {"an oversized message", std::vector<uint8_t>(LargestNetMessage + 1, 'K')},
  };
  for (const auto& test : cases) EXPECT_FALSE(DecodeNetMessage(test.Bytes)) << test.What;
}

TEST(NetMessage, AnotherVersionsHelloIsStillHeard) {
  std::vector<uint8_t> bytes = EncodeNetMessage(NetHello{"0.9", 1, 0});
  // The same byte gets an input dropped in the test above; a hello has to pass in spite of it, or
  // the two sides could not name their versions to each other.
  bytes[2] = 0;  // an older protocol
  const auto decoded = DecodeNetMessage(bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(std::get<NetHello>(*decoded).Program, "0.9");
  const NetHello ours = OwnHello();
  const auto mismatch = VersionMismatch(ours, std::get<NetHello>(*decoded));
  ASSERT_TRUE(mismatch);
  // Built from our own hello, so the check survives a change of version; the 0.9 below comes from
  // the message made up above.
  EXPECT_NE(mismatch->find("korvanex " + ours.Program), std::string::npos) << *mismatch;
  EXPECT_NE(mismatch->find("korvanex 0.9"), std::string::npos) << *mismatch;
  EXPECT_FALSE(VersionMismatch(ours, ours));
}

// Brackets separate an IPv6 address from its port, while a bare ::1 is taken as a host with no
// port. A missing port gives the default, but a colon with nothing after it is an error. Ports run
// from 1 to 65535: 65536 must be rejected, not wrapped to 0.
TEST(NetAddress, NamesAddressesAndPorts) {
  const struct {
    const char* Text;
    bool Valid;
    const char* Host;
    uint16_t Port;
  } cases[] = {
      {"127.0.0.1:4000", true, "127.0.0.1", 4000},
      {"localhost", true, "localhost", DefaultNetPort},
      {"example.org:1", true, "example.org", 1},
      {"[::1]:5000", true, "::1", 5000},
      {"[::1]", true, "::1", DefaultNetPort},
      {"::1", true, "::1", DefaultNetPort},
      {"host:", false, "", 0},
      {"host:0", false, "", 0},
      {"host:65536", false, "", 0},
      {"host:12x", false, "", 0},
      {":4000", false, "", 0},
      {"[::1", false, "", 0},
      {"", false, "", 0},
  };
  for (const auto& test : cases) {
    const auto address = ParseNetAddress(test.Text, DefaultNetPort);
    ASSERT_EQ(address.has_value(), test.Valid) << test.Text;
    // The host and port in the invalid rows are only fillers and are not compared.
    if (!address) continue;
    EXPECT_EQ(address->Host, test.Host) << test.Text;
    EXPECT_EQ(address->Port, test.Port) << test.Text;
  }
}

TEST(InputDelay, OneTickUpTo60MsThenOneMoreEach55Ms) {
  // The rows sit on both sides of each step: 115 ms is 55 over 60 and gives 1 + 1 = 2, while 116
  // begins another step and gives 3. At 1000 ms the steps alone would give 19, yet 18 is expected,
  // so the growth is capped by then.
  const std::pair<uint32_t, int> cases[] = {{0, 1},   {30, 1},  {60, 1},  {61, 2},  {80, 2},
                                            {115, 2}, {116, 3}, {170, 3}, {171, 4}, {1000, 18}};
  for (const auto& [roundTrip, delay] : cases) {
    EXPECT_EQ(InputDelayForRoundTrip(roundTrip), delay) << roundTrip << " ms";
  }
}

NetKeyEvent Down(Key key) {
  return {NetKeyEvent::Op::Down, static_cast<uint8_t>(key), 0, false};
}
NetKeyEvent Up(Key key) {
  return {NetKeyEvent::Op::Up, static_cast<uint8_t>(key), 0, false};
}

TEST(SideKeys, EachPlayerChoosesWhatIsHis) {
  // After the phase come the side whose turn it is, the kind of game (0 for one player, 1 in
  // turns, 3 a duel) and the side typing a name, or -1 for nobody.
  const KeyMoment title{PlayPhase::TitleScreen, 0, 3, -1};
  const KeyMoment duel{PlayPhase::TurnRunning, 0, 3, -1};
  const KeyMoment alone{PlayPhase::TurnRunning, 0, 0, -1};
  const KeyMoment turnsFirst{PlayPhase::TurnRunning, 0, 1, -1};
  const KeyMoment turnsSecond{PlayPhase::TurnRunning, 1, 1, -1};
  const KeyMoment secondsName{PlayPhase::Other, 0, 3, 1};
  // Player 2 may use player 1's keys on his own keyboard, but the game knows him by the second key
  // set, so his Left must arrive as Digit1 and his Space as C. What counts depends on the moment:
  // Digit3 chooses a level on the title screen, and there only for side 0.
  const struct {
    const char* What;
    int Side;
    KeyMoment Moment;
    Key Pressed;
    Key Reaches;  // None: it does not count
  } cases[] = {
      {"player 1 chooses the level", 0, title, Key::Digit3, Key::Digit3},
      {"player 2 does not", 1, title, Key::Digit3, Key::None},
      {"nor the options", 1, title, Key::S, Key::None},
      {"player 2's left in a duel", 1, duel, Key::Left, Key::Digit1},
      {"player 2's keypad right", 1, duel, Key::Kp6, Key::Digit3},
      {"player 2's thrust", 1, duel, Key::Up, Key::Digit2},
      {"player 2's stop", 1, duel, Key::Kp0, Key::Tab},
      {"player 2's fire", 1, duel, Key::Space, Key::C},
      {"player 2's bomb", 1, duel, Key::KpPlus, Key::B},
      {"player 2's shield", 1, duel, Key::RightShift, Key::LeftShift},
      {"player 2's own second set", 1, duel, Key::C, Key::C},
      {"player 2's pause", 1, duel, Key::Escape, Key::Escape},
      {"player 2 has no jump", 1, duel, Key::Enter, Key::None},
      {"player 1's left stays his", 0, duel, Key::Left, Key::Left},
      {"player 2 watches a game for one", 1, alone, Key::Space, Key::None},
      {"player 2 waits for his turn", 1, turnsFirst, Key::Space, Key::None},
      {"player 2 flies his turn", 1, turnsSecond, Key::Space, Key::C},
      {"player 1 waits for his", 0, turnsSecond, Key::Space, Key::None},
      {"player 2 types his name", 1, secondsName, Key::A, Key::A},
      {"player 1 does not type it", 0, secondsName, Key::A, Key::None},
      {"Ctrl is everybody's", 1, title, Key::LeftCtrl, Key::LeftCtrl},
  };
  for (const auto& test : cases) {
    // A new object for each row, because it remembers which keys are held and one row's press
    // could change the next row's result.
    SideKeys keys;
    const auto reached = keys.Map(test.Side, Down(test.Pressed), test.Moment);
    if (test.Reaches == Key::None) {
      EXPECT_FALSE(reached) << test.What;
    } else {
      ASSERT_TRUE(reached) << test.What;
      EXPECT_EQ(static_cast<Key>(reached->Key), test.Reaches) << test.What;
    }
  }
}

// A release is matched to the remembered press, not mapped anew from the current moment. Otherwise
// Digit1 would stay down in the game when the turn ends before Left is let go.
TEST(SideKeys, AKeyComesUpAsWhatItWentDownAs) {
  SideKeys keys;
  const KeyMoment duel{PlayPhase::TurnRunning, 0, 3, -1};
  const KeyMoment other{PlayPhase::Other, 0, 3, -1};
  ASSERT_TRUE(keys.Map(1, Down(Key::Left), duel));
  // The turn ended while the key was held: it still comes up, as player 2's key.
  const auto up = keys.Map(1, Up(Key::Left), other);
  ASSERT_TRUE(up);
  EXPECT_EQ(static_cast<Key>(up->Key), Key::Digit1);
  // The first release used up the remembered press, so a second one finds nothing, even in a
  // moment when Left counts.
  EXPECT_FALSE(keys.Map(1, Up(Key::Left), duel)) << "only once";
  // A key that never counted does not come up either.
  EXPECT_FALSE(keys.Map(1, Down(Key::Space), other));
  // Space would count in a duel, but its press was dropped, and a release without a press must not
  // reach the game.
  EXPECT_FALSE(keys.Map(1, Up(Key::Space), duel));
}

// Escape on the title screen passes from side 1 only while his Ctrl is held, so the mapping has to
// keep track of Ctrl across calls and forget it on release.
TEST(SideKeys, TheBossKeyWorksFromEitherSide) {
  SideKeys keys;
  const KeyMoment title{PlayPhase::TitleScreen, 0, 0, -1};
  ASSERT_TRUE(keys.Map(1, Down(Key::LeftCtrl), title));
  const auto esc = keys.Map(1, Down(Key::Escape), title);
  ASSERT_TRUE(esc);
  EXPECT_EQ(static_cast<Key>(esc->Key), Key::Escape);
  ASSERT_TRUE(keys.Map(1, Up(Key::LeftCtrl), title));
  EXPECT_FALSE(keys.Map(1, Down(Key::Escape), title)) << "Esc alone is player 1's there";
}

}  // namespace
}  // namespace korvanex
