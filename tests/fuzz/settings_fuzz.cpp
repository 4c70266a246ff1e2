// libFuzzer target: any text as the settings file, read and written back.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

#include "settings/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ostringstream problems;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const korvanex::ConfigContents contents = korvanex::ParseConfig(text, "fuzz.conf", problems);
  // What is written reads back as the same settings.
  std::ostringstream again;
  const korvanex::ConfigContents reread = korvanex::ParseConfig(
      korvanex::ConfigText(contents.Settings, contents.UnknownLines), "again.conf", again);
  if (!(reread.Settings == contents.Settings)) __builtin_trap();
  return 0;
}
