// Builds the state dump from the live records, field names as the records have them.
#include "inspection/state_dump.h"

#include <algorithm>
#include <string>

#include <zlib.h>
#include "gameplay/game_state.h"
#include "objects/space_object.h"

#include "inspection/captures.h"
#include "pc/cp437.h"
#include "pc/graphics.h"
#include "pc/random.h"
#include "ships/hits.h"
#include "ships/ship.h"
#include "sound/sound.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

using Json = nlohmann::ordered_json;

// Turns the live records into ordered JSON and boils them down to hashes. The small builders each
// make one part, StateDump joins them under fixed keys, StateSectionHashes takes a CRC of nine of
// those parts as text and adds the random seed and the screen bytes, and GameStateHash folds the
// eleven results into one 64-bit number. Ordered JSON keeps fields in the order written here, so
// renaming, moving or adding a hashed field changes the hashes just as a changed value does.
Json PlayerJson(int p) {
  const GameState& g = Game;
  return Json{{"Lives", g.Lives[p]},
              {"Score", g.Score[p]},
              {"Level", g.Level[p]},
              {"FreeShipAt", g.FreeShipAt[p]},
              {"BombReady", g.BombReady[p]},
              {"GravityOn", g.GravityOn[p]},
              {"RisikoLevel", g.RisikoLevel[p]},
              {"LevelSpeed", g.LevelSpeed[p]},
              {"ShotCount", g.ShotCount[p]},
              {"HitCount", g.HitCount[p]},
              {"HasClearedLevel", g.HasClearedLevel[p]},
              {"SaucerLevel", g.SaucerLevel[p]},
              {"SaucerPressure", g.SaucerPressure[p]},
              {"EggCount", g.EggCount[p]},
              {"TrickleLeft", g.TrickleLeft[p]},
              {"TrickleTotal", g.TrickleTotal[p]}};
}

Json GameStateJson() {
  const GameState& g = Game;
  // GameMode and SoundLevel are read from the stored block, not from Game, and stand in the
  // StoredBlock section too, so a change to either alters both section hashes.
  return Json{
      {"CurrentPlayer", g.CurrentPlayer}, {"GameMode", Stored.GameMode},
      {"SoundLevel", Stored.SoundLevel},  {"BrakeFactor", g.BrakeFactor},
      {"GameOver", g.GameOver},           {"TurnRunning", g.TurnRunning},
      {"LevelClock", g.LevelClock},       {"FrameDeadline", g.FrameDeadline},
      {"TitleDemo", g.TitleDemo},         {"BlockChanged", g.BlockChanged},
      {"TrickleDue", g.TrickleDue},       {"Players", Json::array({PlayerJson(0), PlayerJson(1)})}};
}

Json ShipJson(const ShipRecord& ship) {
  Json shots = Json::array();
  // The count is held to the array's size so that the loop can't index outside it. With a count
  // above the size, Shots lists every slot while ShotsInFlight still shows the raw number. Slots
  // past the count are left out, so stale values there don't reach the hash.
  const int inFlight = std::clamp<int>(ship.ShotsInFlight, 0, static_cast<int>(ship.Shots.size()));
  for (int i = 0; i < inFlight; ++i) {
    const ShotRecord& shot = ship.Shots[i];
    shots.push_back(
        Json{{"X", shot.X}, {"Y", shot.Y}, {"VX", shot.VX}, {"VY", shot.VY}, {"Life", shot.Life}});
  }
  return Json{{"X", ship.X},
              {"Y", ship.Y},
              {"VX", ship.VX},
              {"VY", ship.VY},
              {"Heading", ship.Heading},
              {"ShotsInFlight", ship.ShotsInFlight},
              {"Energy", ship.Energy},
              {"FlameTimer", ship.FlameTimer},
              {"ShieldTimer", ship.ShieldTimer},
              {"Shots", shots}};
}

Json ObjectJson(const SpaceObject& object) {
  return Json{{"X", object.X},
              {"Y", object.Y},
              {"VX", object.VX},
              {"VY", object.VY},
              {"Size", object.Size},
              {"Timer", object.Timer},
              {"State", object.State},
              {"HitPoints", object.HitPoints},
              {"Colour", object.Colour},
              {"LineStyle", object.LineStyle},
              {"LinePattern", object.LinePattern}};
}

// Follows the Next links from the player's head, so the JSON keeps the list's order: the same
// objects linked in another order give other text to hash.
Json ObjectListJson(int player) {
  Json list = Json::array();
  // A list never holds more objects than the pool has; the bound keeps a broken link from looping.
  int left = ObjectPoolCapacity();
  for (const SpaceObject* object = ObjectHead[player]; object != nullptr && left > 0;
       object = object->Next, --left) {
    list.push_back(ObjectJson(*object));
  }
  return list;
}

Json WrecksJson() {
  Json wrecks = Json::array();
  for (const SpaceObject& wreck : Wrecks) {
    // Only these three fields go out; a difference in another field of a wreck doesn't show in the
    // dump or its hash.
    wrecks.push_back(Json{{"Size", wreck.Size}, {"Timer", wreck.Timer}, {"Colour", wreck.Colour}});
  }
  return wrecks;
}

Json SoundJson() {
  Json steps = Json::array();
  const SoundEffect& effect = Sounds.CurrentSound;
  // Steps are counted from 1 and the length is included: length 3 writes Bytes[1], Bytes[2] and
  // Bytes[3], and length 0 leaves the array empty.
  for (int k = 1; k <= effect.Length(); ++k) steps.push_back(effect.Bytes[k]);
  return Json{{"CurrentSound", steps}, {"SoundStep", Sounds.SoundStep}};
}

Json StoredBlockJson() {
  Json entries = Json::array();
  for (const HighScoreEntry& entry : Stored.Entries) {
    // The length is capped at the array's size, and characters behind it are left out.
    const size_t length = std::min<size_t>(entry.NameLength, entry.Name.size());
    const std::string name(reinterpret_cast<const char*>(entry.Name.data()), length);
    // The conversion is needed because the JSON library throws when it dumps a string that isn't
    // valid UTF-8, as raw characters above 0x7F could be.
    entries.push_back(Json{{"Name", Cp437ToUtf8(name)},
                           {"Points", entry.Points},
                           {"LevelMark", entry.LevelMark},
                           {"Day", entry.Day},
                           {"Month", entry.Month},
                           {"Year", entry.Year}});
  }
  return Json{{"Entries", entries},
              {"SoundLevel", Stored.SoundLevel},
              {"GameMode", Stored.GameMode},
              {"Checksum", Stored.Checksum}};
}

}  // namespace

Json StateDump(int64_t tick) {
  const FloatingNumberRecord& number = FloatingNumber;
  return Json{{"tick", tick},
              {"screen", GraphicsActive() ? "graphics" : "text"},
              {"GameState", GameStateJson()},
              {"Ships", Json::array({ShipJson(Ships[0]), ShipJson(Ships[1])})},
              {"Objects", Json::array({ObjectListJson(0), ObjectListJson(1)})},
              {"Wrecks", WrecksJson()},
              {"ShipWreckSlot", ShipWreckSlot},
              {"FloatingNumber", Json{{"X", number.X},
                                      {"Y", number.Y},
                                      {"Value", number.Value},
                                      {"Life", number.Life},
                                      {"Colour", number.Colour}}},
              {"Sound", SoundJson()},
              {"StoredBlock", StoredBlockJson()}};
}

// The position is the section's index in the hash array. The first nine must be keys of StateDump,
// since at() throws for a missing one; Random and Picture only name hashes 9 and 10, which don't
// come from the dump.
const std::array<const char*, StateSectionCount> StateSectionNames = {
    "screen",         "GameState", "Ships",       "Objects", "Wrecks", "ShipWreckSlot",
    "FloatingNumber", "Sound",     "StoredBlock", "Random",  "Picture"};

namespace {

uint32_t Crc(std::string_view bytes) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

}  // namespace

std::array<uint32_t, StateSectionCount> StateSectionHashes() {
  const Json dump = StateDump(0);
  std::array<uint32_t, StateSectionCount> hashes{};
  for (int section = 0; section < 9; ++section) {
    hashes[section] = Crc(dump.at(StateSectionNames[section]).dump());
  }
  const uint32_t seed = RandomSeed();
  // Split low byte first by shifts, so the hash doesn't depend on the machine's byte order:
  // 0x11223344 becomes 44 33 22 11.
  const uint8_t seedBytes[4] = {static_cast<uint8_t>(seed), static_cast<uint8_t>(seed >> 8),
                                static_cast<uint8_t>(seed >> 16), static_cast<uint8_t>(seed >> 24)};
  hashes[9] = Crc({reinterpret_cast<const char*>(seedBytes), 4});
  const std::vector<uint8_t> screen = ScreenDumpBytes();
  hashes[10] = Crc({reinterpret_cast<const char*>(screen.data()), screen.size()});
  return hashes;
}

uint64_t GameStateHash() {
  const auto hashes = StateSectionHashes();
  std::string bytes;
  for (const uint32_t hash : hashes) {
    for (int k = 0; k < 4; ++k) bytes += static_cast<char>(hash >> (8 * k));
  }
  // Two different sums over the section hashes: a change anywhere changes both.
  const uint32_t adler = static_cast<uint32_t>(
      adler32(1, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
  // CRC in the upper half, Adler in the lower. The widening comes before the shift because
  // shifting a 32-bit value by 32 is undefined.
  return (uint64_t{Crc(bytes)} << 32) | adler;
}

}  // namespace korvanex
