// Parsing the runner's options, each value checked so a bad one is named before anything runs.
// The option parser's regular expressions make g++ 12 warn falsely about std::function members
// under the sanitizers; the warning is off for this file only (clang has no such warning).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "headless/options.h"

#include <cxxopts.hpp>

#include <algorithm>
#include <charconv>

namespace korvanex {
namespace {

// Turns the command line into RunnerOptions and throws OptionError for a bad value or combination,
// before anything runs. ParseRunnerOptions lets cxxopts split the arguments but takes values as
// plain strings, so that the small parsers here decide what is valid and word the message.
// Repeated options are refused first, help and version return early, and then the single values
// are read. CheckReplayOptions and CheckNetOptions come last: they fill their own fields and
// refuse options that do not go together, judging by what was given on the command line.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be used up: "12x", " 12" and an empty text give nothing, and so does a
  // number too large for the type. A leading minus is read for signed types, so callers check the
  // range themselves.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// Returns the error instead of throwing it, so the throw stays visible at the caller. A seed of
// abc reads: --seed 'abc': expected a whole number from 0 to 4294967295.
OptionError Bad(std::string_view option, std::string_view value, std::string_view expected) {
  return OptionError("--" + std::string(option) + " '" + std::string(value) + "': expected " +
                     std::string(expected));
}

int64_t ParseTickValue(std::string_view option, std::string_view text) {
  const auto tick = ParseNumber<int64_t>(text);
  // The sign is tested here because ParseNumber reads "-5" as a proper int64_t.
  if (!tick || *tick < 0) throw Bad(option, text, "a tick (a whole number, 0 or more)");
  return *tick;
}

TimedOutput ParseTimedOutput(std::string_view option, std::string_view text) {
  // The first colon divides the text, so the file name may contain more of them: "10:a:b.png" is
  // tick 10 and file "a:b.png".
  const size_t colon = text.find(':');
  // The second test catches "10:", which names no file.
  if (colon == std::string_view::npos || colon + 1 == text.size()) {
    throw Bad(option, text, "TICK:FILE");
  }
  const auto tick = ParseNumber<int64_t>(text.substr(0, colon));
  if (!tick || *tick < 0) throw Bad(option, text, "TICK:FILE with a tick of 0 or more");
  return {*tick, std::filesystem::path(std::string(text.substr(colon + 1)))};
}

// "a:b:c" of numbers, each within its limit.
std::optional<std::vector<int>> ParseFields(std::string_view text, char separator,
                                            const std::vector<size_t>& widths) {
  // Cuts one field per width off the front of the text. "12:30:05" with widths 2, 2, 2 gives 12,
  // 30 and 5. The limits of the values are left to the callers.
  std::vector<int> fields;
  for (const size_t width : widths) {
    const size_t end = text.find(separator);
    // Without a further separator, end is npos and substr takes all that is left.
    const std::string_view field = text.substr(0, end);
    // Digits only: no sign, so "-1" is no hour.
    if (field.size() != width || field.find_first_not_of("0123456789") != std::string_view::npos) {
      return std::nullopt;
    }
    const auto value = ParseNumber<int>(field);
    if (!value) return std::nullopt;
    fields.push_back(*value);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // The text ran out too early: "12:30" has two fields where three are wanted.
    if (end == std::string_view::npos && fields.size() < widths.size()) return std::nullopt;
  }
  // Something is left after the last field, such as the "7" in "12:30:05:7".
  if (!text.empty()) return std::nullopt;
  return fields;
}

int64_t ParseTimeOfDay(std::string_view text) {
  const auto fields = ParseFields(text, ':', {2, 2, 2});
  if (!fields || (*fields)[0] > 23 || (*fields)[1] > 59 || (*fields)[2] > 59) {
    throw Bad("time", text, "HH:MM:SS");
  }
  // The first factor is widened so that the whole sum is computed in 64 bits: 12:00:00 is 43200
  // seconds or 43200000000 microseconds, too much for 32 bits.
  return (int64_t{(*fields)[0]} * 3600 + (*fields)[1] * 60 + (*fields)[2]) * 1000000;
}

// The Gregorian rule: 2000 is a leap year, 1900 and 2100 are not.
bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

CalendarDate ParseDate(std::string_view text) {
  const auto fields = ParseFields(text, '-', {4, 2, 2});
  // The high-score table keeps the year as an offset from 1900 in one byte.
  if (!fields || (*fields)[0] < 1900 || (*fields)[0] > 2155 || (*fields)[1] < 1 ||
      (*fields)[1] > 12) {
    throw Bad("date", text, "YYYY-MM-DD with a year from 1900 to 2155");
  }
  const int year = (*fields)[0];
  const int month = (*fields)[1];
  const int day = (*fields)[2];
  constexpr int DaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month was checked above, so the index stays within the table. February 2024 gets 28 + 1 =
  // 29 days, February 2023 gets 28.
  const int days = DaysInMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  if (day < 1 || day > days) throw Bad("date", text, "a day that exists");
  return {year, month, day};
}

// The options that may be given more than once: the outputs taken at a tick.
constexpr std::string_view RepeatableOptions[] = {"shot", "screen-dump", "text-at", "state-at",
                                                  "vector-shot"};

// Every other option counts once; a second value would silently replace the first.
void RejectRepeatedOptions(const cxxopts::ParseResult& result) {
  // Names met so far, without the repeatable ones; the second --seed finds the first in here and
  // is refused.
  std::vector<std::string> seen;
  for (const cxxopts::KeyValue& argument : result.arguments()) {
    const std::string& name = argument.key();
    if (std::find(std::begin(RepeatableOptions), std::end(RepeatableOptions), name) !=
        std::end(RepeatableOptions)) {
      continue;
    }
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
      throw OptionError("--" + name + " given more than once");
    }
    seen.push_back(name);
  }
}

std::vector<TimedOutput> TimedOutputs(const cxxopts::ParseResult& result, const std::string& name) {
  std::vector<TimedOutput> outputs;
  // An option that was not given has no value to read, so the list stays empty. Otherwise the
  // outputs keep the order of the command line.
  if (result.count(name) == 0) return outputs;
  for (const std::string& value : result[name].as<std::vector<std::string>>()) {
    outputs.push_back(ParseTimedOutput(name, value));
  }
  return outputs;
}

// TICK:WIDTHxHEIGHT:FILE, the size at least 4 x 3 and at most 16384 on either side.
VectorShot ParseVectorShot(std::string_view text) {
  const std::string_view expected = "TICK:WIDTHxHEIGHT:FILE with sizes from 4x3 to 16384x16384";
  const size_t first = text.find(':');
  // With no first colon, second becomes npos too, so one test below covers both missing colons.
  // Further colons belong to the file name.
  const size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
  if (second == std::string_view::npos || second + 1 == text.size()) {
    throw Bad("vector-shot", text, expected);
  }
  const auto tick = ParseNumber<int64_t>(text.substr(0, first));
  // In "5:640x480:a.png" the colons are at 1 and 9, so this takes the 7 characters from 2 on:
  // "640x480".
  const std::string_view size = text.substr(first + 1, second - first - 1);
  const size_t by = size.find('x');
  // A size without an "x" leaves both width and height empty and fails the check below.
  const auto width =
      by == std::string_view::npos ? std::nullopt : ParseNumber<int>(size.substr(0, by));
  const auto height =
      by == std::string_view::npos ? std::nullopt : ParseNumber<int>(size.substr(by + 1));
  constexpr int largest = 16384;
  if (!tick || *tick < 0 || !width || !height || *width < 4 || *height < 3 || *width > largest ||
      *height > largest) {
    throw Bad("vector-shot", text, expected);
  }
  return {*tick, *width, *height, std::filesystem::path(std::string(text.substr(second + 1)))};
}

// Fills the replay fields and refuses what contradicts them. The tests ask the parse result and
// not the options, because the time and date have defaults and would not show whether they were
// given.
void CheckReplayOptions(const cxxopts::ParseResult& result, RunnerOptions& options) {
  const auto path = [&](const char* name) -> std::optional<std::filesystem::path> {
    if (!result.count(name)) return std::nullopt;
    return std::filesystem::path(result[name].as<std::string>());
  };
  options.Record = path("record");
  options.Checkpoints = result.count("checkpoints") > 0;
  options.Replay = path("replay");
  options.Verify = result.count("verify") > 0;
  options.Reference = path("reference");
  options.StateTrace = path("state-trace");
  options.VerifyTable = result.count("verify-table") > 0;
  options.Replays = path("replays");
  // Throws just when both options are present, for example "--seed cannot go with --replay: the
  // replay brings its own".
  const auto refuse = [&](const char* name, const char* with, const char* why) {
    if (result.count(name) && result.count(with)) {
      throw OptionError(std::string("--") + name + " cannot go with --" + with + ": " + why);
    }
  };
  const char* fromRecord = "the replay brings its own";
  for (const char* name : {"script", "seed", "time", "date", "store", "record"}) {
    refuse(name, "replay", fromRecord);
  }
  refuse("checkpoints", "replay", "a replay is not recorded again");
  // These three form a chain: --reference needs --verify, which needs --replay, while
  // --checkpoints needs --record.
  if (options.Checkpoints && !options.Record) throw OptionError("--checkpoints needs --record");
  if (options.Verify && !options.Replay) throw OptionError("--verify needs --replay");
  if (options.Reference && !options.Verify) throw OptionError("--reference needs --verify");
  if (options.VerifyTable) {
    // The store option is missing from this list because the table to check is in that file. The
    // options --verify, --reference and --checkpoints need no entry: each depends in the end on
    // --replay or --record, which are refused here.
    for (const char* name :
         {"script", "seed", "time", "date", "record", "replay", "until-tick", "shot", "screen-dump",
          "text-at", "state-at", "speaker-log", "state-trace", "vector-shot"}) {
      refuse(name, "verify-table", "it only checks replays");
    }
  } else if (options.Replays && !result.count("serve")) {
    // Reached without --verify-table, so a relay is the one other user of the folder.
    throw OptionError("--replays needs --verify-table or --serve");
  }
  refuse("speaker-log", "replay", "the replay's sound is not logged");
  // A plain replay may still be stopped early; just the comparison needs its end.
  refuse("until-tick", "verify", "a replay is verified at its end");
}

uint16_t ParsePort(std::string_view option, std::string_view text) {
  // The 16-bit type sets the upper limit: 65536 does not fit and gives nothing. Port 0 fits and is
  // refused by its own test.
  const auto port = ParseNumber<uint16_t>(text);
  if (!port || *port == 0) throw Bad(option, text, "a UDP port from 1 to 65535");
  return *port;
}

// Reads the net options first, then checks that at most one role is chosen and that the other
// options suit it.
void CheckNetOptions(const cxxopts::ParseResult& result, RunnerOptions& options) {
  // To be called just for an option that was given; each use stands behind a count test or follows
  // one.
  const auto text = [&](const char* name) { return result[name].as<std::string>(); };
  if (result.count("host")) options.HostPort = ParsePort("host", text("host"));
  if (result.count("join")) options.Join = text("join");
  if (result.count("serve")) options.ServePort = ParsePort("serve", text("serve"));
  if (result.count("input-delay")) {
    const auto delay = ParseNumber<int>(text("input-delay"));
    // At 18.2 ticks a second the upper limit of 18 is just under one second.
    if (!delay || *delay < 1 || *delay > 18) {
      throw Bad("input-delay", text("input-delay"), "ticks from 1 to 18");
    }
    options.InputDelay = *delay;
  }
  if (result.count("games")) {
    const auto games = ParseNumber<int>(text("games"));
    if (!games || *games < 1) throw Bad("games", text("games"), "a number of games, 1 or more");
    options.Games = *games;
  }
  if (result.count("net-spoil-at")) {
    options.SpoilAtTick = ParseTickValue("net-spoil-at", text("net-spoil-at"));
  }
  if (result.count("net-claim-version")) options.ClaimVersion = text("net-claim-version");
  // Counts the roles: 0 is a run without net play, 1 is a net run, and more is an error.
  const int roles =
      (options.HostPort ? 1 : 0) + (options.Join ? 1 : 0) + (options.ServePort ? 1 : 0);
  if (roles > 1) throw OptionError("--host, --join and --serve exclude each other");
  for (const char* name : {"input-delay", "net-spoil-at", "net-claim-version"}) {
    if (result.count(name) && roles == 0) {
      throw OptionError(std::string("--") + name + " needs --host, --join or --serve");
    }
  }
  if (options.Games && !options.ServePort) throw OptionError("--games needs --serve");
  // The remaining rules concern net play, so an ordinary run is done here.
  if (roles == 0) return;
  for (const char* name : {"replay", "verify", "verify-table", "reference", "speaker-log",
                           "screen-dump", "text-at", "state-trace", "checkpoints"}) {
    if (result.count(name)) {
      throw OptionError(std::string("--") + name + " cannot go with net play");
    }
  }
  if (options.ServePort) {
    // The game is player 1's: his seed, time, date and table (a joiner's count when a relay
    // makes him player 1).
    for (const char* name : {"seed", "time", "date"}) {
      if (result.count(name)) {
        throw OptionError(std::string("--") + name +
                          " cannot go with --serve: the first player's start counts");
      }
    }
    // A relay has no keys of its own to script, and it names its replays itself, one file per game
    // in the replay folder.
    for (const char* name : {"script", "store", "record", "shot", "state-at", "until-tick"}) {
      if (result.count(name)) {
        throw OptionError(std::string("--") + name + " cannot go with --serve");
      }
    }
  }
}

}  // namespace

// Lists the output files named one by one on the command line. The store file and the replay
// folder are not among them.
std::vector<std::filesystem::path> RunnerOptions::OutputFiles() const {
  std::vector<std::filesystem::path> files;
  // Goes through pointers so that the four lists are not copied.
  for (const auto* list : {&Shots, &ScreenDumps, &TextDumps, &StateDumps}) {
    for (const TimedOutput& output : *list) files.push_back(output.File);
  }
  for (const VectorShot& shot : VectorShots) files.push_back(shot.File);
  if (SpeakerLog) files.push_back(*SpeakerLog);
  if (Record) files.push_back(*Record);
  if (StateTrace) files.push_back(*StateTrace);
  return files;
}

// The order of the steps decides which error is reported, since the first one found is thrown.
RunnerOptions ParseRunnerOptions(int argc, const char* const* argv) {
  cxxopts::Options parser(
      "korvanex-headless",
      "Runs Korvanex on a virtual platform: virtual time, scripted keys, and "
      "screens, sounds and state written to files.\nTICK counts BIOS ticks "
      "(18.2 a second) from the program's start; an output \"at TICK\" is taken "
      "when the program first waits at or after that tick, or at its end.\nAn output file is "
      "replaced whole once written; an output that is a symbolic link replaces the file the link "
      "leads to (the link stays); a FIFO or a character device (such as /dev/stdout) is written "
      "through; a folder, a block device or a socket is refused (exit status 2). Options other "
      "than the outputs at a tick may be given once.");
  using Values = std::vector<std::string>;
  // A repeatable option needs two entries: the type Values here and its name in RepeatableOptions,
  // or its second use is refused. Reading a value later has to name the same type as its
  // declaration. Options declared without a value are plain switches and are tested by count.
  parser.add_options()("seed", "seed of the random generator", cxxopts::value<std::string>(), "N")(
      "script",
      "input events, one a line: TICK press|down|up KEY, TICK type TEXT, TICK toggle "
      "numlock|capslock|scrolllock|insert, TICK focus out|in; a key held down repeats as a PC "
      "keyboard's does (first after 500 ms, then 10.9 a second); '#' starts a comment",
      cxxopts::value<std::string>(),
      "FILE")("until-tick", "stop there (exit status 3 when the program was still running)",
              cxxopts::value<std::string>(), "N")(
      "shot", "the screen as a PNG picture (repeatable)", cxxopts::value<Values>(),
      "TICK:FILE.png")("screen-dump",
                       "graphics as 307200 colour indices, or the text screen as 4000 bytes of "
                       "character and attribute (repeatable)",
                       cxxopts::value<Values>(),
                       "TICK:FILE")("text-at", "the text screen as 25 lines of UTF-8 (repeatable)",
                                    cxxopts::value<Values>(), "TICK:FILE")(
      "state-at", "the game's records as JSON (repeatable)", cxxopts::value<Values>(), "TICK:FILE")(
      "vector-shot",
      "the vector display's picture at that size as a PNG, the 4:3 picture letterboxed in it "
      "(repeatable)",
      cxxopts::value<Values>(), "TICK:WIDTHxHEIGHT:FILE.png")(
      "speaker-log", "one line a speaker event: 'MS hz N', 'MS off', 'MS click'",
      cxxopts::value<std::string>(), "FILE")("time", "time of day at the start (default 12:00:00)",
                                             cxxopts::value<std::string>(), "HH:MM:SS")(
      "date", "today's date (default 2026-12-21)", cxxopts::value<std::string>(), "YYYY-MM-DD")(
      "store", "the file the stored block lives in (default: none this run)",
      cxxopts::value<std::string>(),
      "FILE")("record", "writes the replay of this run", cxxopts::value<std::string>(), "FILE.kxr")(
      "checkpoints", "the replay keeps the state's hashes at every tick (tests)")(
      "replay", "runs a replay instead of a script", cxxopts::value<std::string>(), "FILE.kxr")(
      "verify",
      "with --replay: exit 0 when points, level and state hash match the replay's header, 1 with "
      "the first difference")(
      "reference", "with --verify: a state trace to compare the state with at every tick",
      cxxopts::value<std::string>(),
      "FILE")("state-trace", "the game's records at every tick, a JSON line each",
              cxxopts::value<std::string>(), "FILE")(
      "verify-table",
      "checks every entry of the store file's table against its replay: verified, no replay or "
      "MISMATCH")("replays", "the replay folder (default: $XDG_DATA_HOME/korvanex/replays)",
                  cxxopts::value<std::string>(),
                  "FOLDER")("host", "net play: be player 1 and wait on this UDP port for player 2",
                            cxxopts::value<std::string>(), "PORT")(
      "join", "net play: join a game as player 2 (or a relay, as whichever player it says)",
      cxxopts::value<std::string>(), "ADDRESS:PORT")(
      "serve",
      "net play: relay two players' games on this UDP port, playing along to keep each "
      "game's replay (in --replays) and compare both sides' state",
      cxxopts::value<std::string>(),
      "PORT")("input-delay",
              "net play: keys take effect this many ticks after they are pressed (default: "
              "chosen from the round trip)",
              cxxopts::value<std::string>(), "TICKS")(
      "games", "with --serve: stop after this many games", cxxopts::value<std::string>(), "N")(
      "net-spoil-at", "net play tests: spoil this side's game records at the tick",
      cxxopts::value<std::string>(),
      "TICK")("net-claim-version", "net play tests: name this program version in the handshake",
              cxxopts::value<std::string>(), "VERSION")("v,version", "the version")("h,help", "this text");

  cxxopts::ParseResult result;
  try {
    result = parser.parse(argc, argv);
  } catch (const cxxopts::exceptions::exception& error) {
    // Turned into the runner's own error type, so a caller handles one kind of failure for unknown
    // options and bad values alike.
    throw OptionError(error.what());
  }
  // Words that belong to no option, such as a bare file name; the first one is named.
  if (!result.unmatched().empty()) {
    throw OptionError("unexpected argument '" + result.unmatched().front() + "'");
  }

  // Comes before help, so "--seed 1 --seed 2 --help" is an error, while "--seed abc --help" still
  // shows the help because the value has not been read yet.
  RejectRepeatedOptions(result);

  RunnerOptions options;
  if (result.count("help")) {
    options.Help = true;
    // The text is made here because the parser ends with this function.
    options.HelpText = parser.help();
    return options;
  }
  if (result.count("version")) {
    options.Version = true;
    return options;
  }
  if (result.count("seed")) {
    const std::string text = result["seed"].as<std::string>();
    // The unsigned 32-bit type enforces the range: both "-1" and 4294967296 are refused.
    const auto seed = ParseNumber<uint32_t>(text);
    if (!seed) throw Bad("seed", text, "a whole number from 0 to 4294967295");
    options.Seed = *seed;
  }
  if (result.count("script")) options.Script = result["script"].as<std::string>();
  if (result.count("until-tick")) {
    options.UntilTick = ParseTickValue("until-tick", result["until-tick"].as<std::string>());
  }
  // These four share the form TICK:FILE; vector shots carry a size as well and are read separately
  // below.
  options.Shots = TimedOutputs(result, "shot");
  options.ScreenDumps = TimedOutputs(result, "screen-dump");
  options.TextDumps = TimedOutputs(result, "text-at");
  options.StateDumps = TimedOutputs(result, "state-at");
  if (result.count("vector-shot")) {
    for (const std::string& value : result["vector-shot"].as<Values>()) {
      options.VectorShots.push_back(ParseVectorShot(value));
    }
  }
  if (result.count("speaker-log")) options.SpeakerLog = result["speaker-log"].as<std::string>();
  // Without the option the field keeps its default start time.
  if (result.count("time")) {
    options.StartTimeOfDayMicros = ParseTimeOfDay(result["time"].as<std::string>());
  }
  if (result.count("date")) options.Date = ParseDate(result["date"].as<std::string>());
  if (result.count("store")) options.Store = result["store"].as<std::string>();
  // Both checks run on every normal parse, replay rules first, so a command line that breaks rules
  // of both kinds gets the replay message.
  CheckReplayOptions(result, options);
  CheckNetOptions(result, options);
  return options;
}

}  // namespace korvanex
