// libFuzzer target: the replay reader on any bytes, then the record decoded event by event.
#include <cstddef>
#include <cstdint>
#include <span>

#include "replay/replay_file.h"
#include "replay/replay_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const korvanex::Replay replay = korvanex::ParseReplay(std::span(data, size));
    size_t events = 0;
    for (korvanex::ReplayEventReader reader(*replay.Body.EventBytes); !reader.AtEnd();) {
      reader.Next();
      ++events;
    }
    (void)events;
  } catch (const korvanex::ReplayError&) {
  }
  return 0;
}
