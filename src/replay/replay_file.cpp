// Writing and reading replay files: "key: value" header lines, a blank line, the zlib body.
#include "replay/replay_file.h"

#include <zlib.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "pc/cp437.h"

namespace korvanex {

#ifndef KORVANEX_PROGRAM_VERSION
// Turns a header and a raw body into the bytes of a replay file and back. Writing compresses the
// body first, because the header's body line needs the packed length and check sum. Reading runs
// the other way: SplitReplay parses the text and finds where the body starts, ParseReplay checks
// length and check sum, and only then does Unpack inflate the bytes for DecodeBody. The file
// readers add a size limit and put the file's name before each parsing error. Bad input is
// reported as ReplayError throughout.
#define KORVANEX_PROGRAM_VERSION "unknown"
#endif
const char* const ProgramVersion = KORVANEX_PROGRAM_VERSION;

namespace {

constexpr std::string_view FirstLine = "Korvanex replay\n";
// A header is short; a file without its end this early is not a replay.
constexpr size_t HeaderLimit = 4096;
// What a body may unpack to at most (a 20-minute game takes about a megabyte, so this holds a
// session of days): with the file itself it bounds what a replay can take of memory.
constexpr uint64_t RawBodyLimit = uint64_t{32} << 20;

// Unpacks the body into the size the header claims, checked against the limit before anything
// is allocated (one call zlib's stand-ins in every build provide).
std::vector<uint8_t> Unpack(std::span<const uint8_t> packed, uint64_t claimed) {
  // The claim comes from the file, so it is checked before the vector takes that much memory; the
  // limit also keeps it within uLongf where that type has 32 bits.
  if (claimed > RawBodyLimit) throw ReplayError("the body claims to be too large");
  std::vector<uint8_t> raw(claimed);
  uLongf rawLength = static_cast<uLongf>(raw.size());
  const int result =
      uncompress(raw.data(), &rawLength, packed.data(), static_cast<uLong>(packed.size()));
  // uncompress fails if the data needs more room than claimed, and lowers rawLength if it needs
  // less, so both kinds of false claim end here.
  if (result != Z_OK || rawLength != raw.size()) {
    throw ReplayError("the body does not unpack to the size the header says");
  }
  return raw;
}

std::string Hex(std::string_view bytes) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string text;
  for (const char c : bytes) {
    // The cast matters where char is signed: a code page 437 byte such as 0x8E would otherwise be
    // negative and index before the table. As unsigned it gives "8e".
    text += Digits[static_cast<uint8_t>(c) >> 4];
    text += Digits[static_cast<uint8_t>(c) & 15];
  }
  return text;
}

std::optional<std::string> FromHex(std::string_view text) {
  // Each byte takes two digits, so an odd length cannot be a whole name.
  if (text.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    uint8_t value = 0;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
    // from_chars stops quietly at the first character that is no digit, so "4g" would pass as 4 if
    // the end were not compared.
    if (error != std::errc{} || end != text.data() + i + 2) return std::nullopt;
    bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}

// Accepts a number only if it fills the whole text and fits the type: "12x", " 12" and "+12" give
// nullopt, and so does "300" read as uint8_t. Callers rely on this for their range checks, for
// instance on points and dates.
template <typename Number>
std::optional<Number> NumberOf(std::string_view text, int base = 10) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Splits at single blanks.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  while (!text.empty()) {
    const size_t blank = text.find(' ');
    // Without a further blank, substr takes the rest of the text. Two blanks in a row yield an
    // empty word, which NumberOf refuses, so sloppy spacing is not silently accepted in numeric
    // fields.
    words.push_back(text.substr(0, blank));
    if (blank == std::string_view::npos) break;
    text.remove_prefix(blank + 1);
  }
  return words;
}

// Writes the five words that ParseEntry reads back. The name goes last and in hex, so blanks or
// line breaks in it cannot split the line: place 3, 1200 points, level 7 on 5.11.93 by "AB"
// becomes "3 1200 7 5.11.93 4142".
std::string EntryLine(const ReplayEntry& entry) {
  return std::to_string(entry.Place) + " " + std::to_string(entry.Points) + " " +
         std::to_string(entry.LevelMark) + " " + std::to_string(entry.Day) + "." +
         std::to_string(entry.Month) + "." + std::to_string(entry.Year) + " " + Hex(entry.Name);
}

ReplayEntry ParseEntry(std::string_view text) {
  const auto words = Words(text);
  const auto bad = [&] {
    return ReplayError("the header's entry line '" + std::string(text) +
                       "' is not PLACE POINTS LEVEL D.M.Y NAME");
  };
  if (words.size() != 5) throw bad();
  ReplayEntry entry;
  const auto place = NumberOf<int>(words[0]);
  const auto points = NumberOf<uint16_t>(words[1]);
  const auto level = NumberOf<uint8_t>(words[2]);
  const auto name = FromHex(words[4]);
  std::string_view day = words[3];
  std::array<std::optional<uint8_t>, 3> fields;
  for (auto& field : fields) {
    const size_t dot = day.find('.');
    field = NumberOf<uint8_t>(day.substr(0, dot));
    day = dot == std::string_view::npos ? std::string_view{} : day.substr(dot + 1);
  }
  // The optionals are tested before they are dereferenced, so the order within each pair matters.
  // The parts of the date need only fit a byte; they are not checked against the calendar.
  if (!place || *place < 1 || *place > 20 || !points || !level || !name || name->size() > 10 ||
      !fields[0] || !fields[1] || !fields[2] || !day.empty()) {
    throw bad();
  }
  entry.Place = *place;
  entry.Points = *points;
  entry.LevelMark = *level;
  entry.Day = *fields[0];
  entry.Month = *fields[1];
  entry.Year = *fields[2];
  entry.Name = *name;
  return entry;
}

// What SplitReplay learns from the text part. Lines holds copies, so it outlives the input bytes,
// and BodyOffset counts from the start of the file.
struct SplitFile {
  ReplayHeader Header;
  std::vector<std::string> Lines;
  uint64_t BodyLength = 0;
  uint64_t RawLength = 0;
  uint32_t BodyCrc = 0;
  size_t BodyOffset = 0;
};

SplitFile SplitReplay(std::span<const uint8_t> bytes) {
  // The search looks at no more than the first HeaderLimit bytes, so a large file without a header
  // end is given up early.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()),
                              std::min(bytes.size(), HeaderLimit));
  if (!text.starts_with(FirstLine)) throw ReplayError("not a Korvanex replay");
  // The first empty line ends the header, so a double newline within the compressed body does no
  // harm.
  const size_t end = text.find("\n\n");
  if (end == std::string_view::npos) throw ReplayError("the header has no end (cut off?)");
  SplitFile split;
  ReplayHeader& header = split.Header;
  // A new header names this program's version by default; cleared, a file without that key does
  // not appear to come from this program.
  header.Program.clear();
  bool formatSeen = false;
  bool bodySeen = false;
  // The range keeps the last line's newline, so the find below succeeds for every line. If the
  // empty line directly follows the 16-byte first line, end is 15, the length is 0 and the loop is
  // skipped; the missing format is then reported.
  std::string_view lines = text.substr(FirstLine.size(), end + 1 - FirstLine.size());
  while (!lines.empty()) {
    const size_t newline = lines.find('\n');
    const std::string_view line = lines.substr(0, newline);
    lines.remove_prefix(newline + 1);
    split.Lines.emplace_back(line);
    const size_t colon = line.find(": ");
    if (colon == std::string_view::npos) {
      throw ReplayError("the header line '" + std::string(line) + "' is not 'key: value'");
    }
    const std::string_view key = line.substr(0, colon);
    const std::string_view value = line.substr(colon + 2);
    // Parses this line's value as a whole number within both bounds, inclusive, and names the key
    // and the range if it fails.
    const auto number = [&](int low, int high) {
      const auto v = NumberOf<int>(value);
      if (!v || *v < low || *v > high) {
        throw ReplayError("the header's " + std::string(key) + " '" + std::string(value) +
                          "' is not a number from " + std::to_string(low) + " to " +
                          std::to_string(high));
      }
      return *v;
    };
    // Fills one or two places of target and returns how many; with one number the second place
    // keeps its value. The count from the points line sets Players, while the one from the level
    // line is dropped.
    const auto pair = [&](std::array<int, 2>& target) {
      const auto words = Words(value);
      if (words.empty() || words.size() > 2) {
        throw ReplayError("the header's " + std::string(key) + " '" + std::string(value) +
                          "' is not one or two numbers");
      }
      for (size_t i = 0; i < words.size(); ++i) {
        const auto v = NumberOf<int>(words[i]);
        if (!v || *v < 0 || *v > 65535) {
          throw ReplayError("the header's " + std::string(key) + " '" + std::string(value) +
                            "' is not one or two numbers");
        }
        target[i] = *v;
      }
      return static_cast<int>(words.size());
    };
    if (key == "format") {
      header.Format = number(1, 1000000);
      formatSeen = true;
      // Checked as soon as the line is read: the writer puts the format first, so a newer file is
      // refused for its version before a later line that this program might misread.
      if (header.Format > ReplayFormatVersion) {
        throw ReplayError("replay format " + std::to_string(header.Format) +
                          " is newer than this program reads (" +
                          std::to_string(ReplayFormatVersion) + ")");
      }
    } else if (key == "program") {
      header.Program = value;
    } else if (key == "recorded") {
      header.Recorded = value;
    } else if (key == "arrangement") {
      header.Arrangement = -1;
      // ArrangementName answers "1" for numbers it does not know, so the loop tries just 0 to 3
      // and leaves -1 when none matches.
      for (int a = 0; a < 4; ++a) {
        if (value == ArrangementName(a)) header.Arrangement = a;
      }
      if (header.Arrangement < 0) {
        throw ReplayError("the header's arrangement '" + std::string(value) + "' is unknown");
      }
    } else if (key == "start level") {
      header.StartLevel = number(0, 65535);
    } else if (key == "points") {
      header.Players = pair(header.Points);
    } else if (key == "level") {
      pair(header.Levels);
    } else if (key == "entry") {
      if (header.Entries.size() == 2) throw ReplayError("the header has more than two entries");
      header.Entries.push_back(ParseEntry(value));
    } else if (key == "state hash") {
      // The length is checked as well, since NumberOf alone would accept a shorter hash;
      // StateHashText pads with zeros to 16 digits.
      const auto hash = value.size() == 16 ? NumberOf<uint64_t>(value, 16) : std::nullopt;
      if (!hash)
        throw ReplayError("the header's state hash '" + std::string(value) +
                          "' is not 16 hex digits");
      header.StateHash = *hash;
    } else if (key == "game") {
      header.Game = number(0, 1000000);
    } else if (key == "body") {
      const auto words = Words(value);
      // With a wrong word count all three stay nullopt, so words is not indexed beyond its end and
      // one test below covers each kind of error.
      const auto length = words.size() == 3 ? NumberOf<uint64_t>(words[0]) : std::nullopt;
      const auto raw = words.size() == 3 ? NumberOf<uint64_t>(words[1]) : std::nullopt;
      const auto crc = words.size() == 3 && words[2].size() == 8 ? NumberOf<uint32_t>(words[2], 16)
                                                                 : std::nullopt;
      if (!length || !raw || !crc) {
        throw ReplayError("the header's body '" + std::string(value) + "' is not LENGTH RAW CRC");
      }
      split.BodyLength = *length;
      split.RawLength = *raw;
      split.BodyCrc = *crc;
      bodySeen = true;
    }
    // Other keys are left for newer programs: a header may say more than this one reads.
  }
  if (!formatSeen) throw ReplayError("the header does not say its format");
  if (!bodySeen) throw ReplayError("the header does not describe the body");
  // Skips both newlines, the one that ends the last header line and the one that makes the empty
  // line.
  split.BodyOffset = end + 2;
  return split;
}

}  // namespace

std::string PlayerValuesText(const std::array<int, 2>& values, int players) {
  return players == 2 ? std::to_string(values[0]) + " " + std::to_string(values[1])
                      : std::to_string(values[0]);
}

std::string StateHashText(uint64_t hash) {
  // Sixteen digits and the terminating zero.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::string ArrangementName(int arrangement) {
  switch (arrangement) {
    case 1:
      return "2";
    case 2:
      return "1 +1";
    case 3:
      return "1 -1";
    default:
      return "1";
  }
}

// Builds the text in the order a reader sees it, then appends the packed bytes. The header must
// end in exactly one empty line, because SplitReplay takes everything after it as the body.
std::vector<uint8_t> ReplayFileBytes(const ReplayHeader& header, std::span<const uint8_t> rawBody) {
  // compressBound gives the worst case; compress2 then lowers packedLength to what was used, and
  // the resize below cuts the spare bytes off so that they enter neither the check sum nor the
  // file.
  uLongf packedLength = compressBound(static_cast<uLong>(rawBody.size()));
  std::vector<uint8_t> packed(packedLength);
  if (compress2(packed.data(), &packedLength, rawBody.data(), static_cast<uLong>(rawBody.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    throw ReplayError("the record could not be compressed");
  }
  packed.resize(packedLength);
  // Taken over the packed bytes, so that a reader can detect damage before unpacking.
  const uint32_t crc =
      static_cast<uint32_t>(crc32(0, packed.data(), static_cast<uInt>(packed.size())));
  char crcText[9];
  std::snprintf(crcText, sizeof crcText, "%08x", crc);

  std::string text(FirstLine);
  text += "format: " + std::to_string(header.Format) + "\n";
  text += "program: " + header.Program + "\n";
  if (!header.Recorded.empty()) text += "recorded: " + header.Recorded + "\n";
  text += "arrangement: " + ArrangementName(header.Arrangement) + "\n";
  text += "start level: " + std::to_string(header.StartLevel) + "\n";
  text += "points: " + PlayerValuesText(header.Points, header.Players) + "\n";
  text += "level: " + PlayerValuesText(header.Levels, header.Players) + "\n";
  std::string names;
  for (const ReplayEntry& entry : header.Entries) {
    if (!names.empty()) names += ", ";
    names += Cp437ToUtf8(entry.Name);
  }
  // For human readers only: SplitReplay skips this key and takes the names from the hex in the
  // entry lines.
  text += "name: " + names + "\n";
  for (const ReplayEntry& entry : header.Entries) text += "entry: " + EntryLine(entry) + "\n";
  text += "state hash: " + StateHashText(header.StateHash) + "\n";
  text += "game: " + std::to_string(header.Game) + "\n";
  text += "body: " + std::to_string(packed.size()) + " " + std::to_string(rawBody.size()) + " " +
          crcText + "\n\n";
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.insert(bytes.end(), packed.begin(), packed.end());
  return bytes;
}

std::vector<std::string> HeaderLinesOf(const ReplayHeader& header,
                                       std::span<const uint8_t> rawBody) {
  // Builds the whole file and parses it again, so the lines cannot differ from those of a real
  // file, at the price of compressing the body.
  return SplitReplay(ReplayFileBytes(header, rawBody)).Lines;
}

bool HeaderLineOfTheGame(std::string_view line) {
  for (const std::string_view key : {"format: ", "program: ", "body: "}) {
    if (line.starts_with(key)) return false;
  }
  return true;
}

// Neither the body's length nor its check sum is tested here, so a file with a damaged or
// shortened body still yields its header.
ReplayHeader ParseReplayHeader(std::span<const uint8_t> bytes) {
  return SplitReplay(bytes).Header;
}

Replay ParseReplay(std::span<const uint8_t> bytes) {
  const SplitFile split = SplitReplay(bytes);
  const std::span<const uint8_t> packed = bytes.subspan(split.BodyOffset);
  // The body must be exactly as long as stated; missing and surplus bytes get messages of their
  // own, before the check sum could report either as mere damage.
  if (packed.size() < split.BodyLength) {
    throw ReplayError("the body is cut off: " + std::to_string(packed.size()) + " of " +
                      std::to_string(split.BodyLength) + " bytes");
  }
  if (packed.size() > split.BodyLength) {
    throw ReplayError("there are " + std::to_string(packed.size() - split.BodyLength) +
                      " bytes after the body");
  }
  if (static_cast<uint32_t>(crc32(0, packed.data(), static_cast<uInt>(packed.size()))) !=
      split.BodyCrc) {
    throw ReplayError("the body is damaged (its check sum does not match)");
  }
  Replay replay;
  replay.Header = split.Header;
  replay.HeaderLines = split.Lines;
  replay.Body = DecodeBody(Unpack(packed, split.RawLength));
  return replay;
}

namespace {

std::vector<uint8_t> ReadLimited(const std::filesystem::path& file) {
  std::error_code error;
  // On some systems fopen accepts a folder and only the read fails, so this gives a clearer
  // message. The error code form does not throw; a missing file falls through to the fopen check.
  if (std::filesystem::is_directory(file, error)) {
    throw ReplayError(file.string() + ": is a folder, not a replay file");
  }
  // C's stdio rather than a stream: the browser's build carries no stream library.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"),
                                                           &std::fclose);
  if (!in) throw ReplayError(file.string() + ": cannot be read");
  std::vector<uint8_t> bytes;
  char buffer[65536];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;) {
    bytes.insert(bytes.end(), buffer, buffer + got);
    // Tested after each chunk instead of asking for the size first, so memory stays bounded to
    // about one buffer above the limit, even for a source that reports no length.
    if (bytes.size() > ReplayFileLimit) {
      throw ReplayError(file.string() + ": too large for a replay file");
    }
  }
  // fread returns 0 both at the end and on an error; without this test a failed read would pass
  // for a short file.
  if (std::ferror(in.get()) != 0) throw ReplayError(file.string() + ": cannot be read");
  return bytes;
}

}  // namespace

Replay ReadReplayFile(const std::filesystem::path& file) {
  // Stays outside the try block, since the messages of ReadLimited already carry the file's name
  // and would otherwise show it twice.
  const std::vector<uint8_t> bytes = ReadLimited(file);
  try {
    return ParseReplay(bytes);
  } catch (const ReplayError& error) {
    throw ReplayError(file.string() + ": " + error.what());
  }
}

ReplayHeader ReadReplayHeaderFile(const std::filesystem::path& file) {
  const std::vector<uint8_t> bytes = ReadLimited(file);
  try {
    return ParseReplayHeader(bytes);
  } catch (const ReplayError& error) {
    throw ReplayError(file.string() + ": " + error.what());
  }
}

}  // namespace korvanex
