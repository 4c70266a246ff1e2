// libFuzzer target: any bytes from the network go through the net message decoder unharmed, and
// what it takes in is written back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "net/net_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const auto message = korvanex::DecodeNetMessage(bytes);
  if (!message) return 0;
  const std::vector<uint8_t> again = korvanex::EncodeNetMessage(*message);
  // Another version's hello is read but written as ours: only its version byte may differ.
  const bool hello = std::holds_alternative<korvanex::NetHello>(*message);
  if (again.size() != size) std::abort();
  for (size_t k = 0; k < size; ++k) {
    if (again[k] != data[k] && !(hello && k == 2)) std::abort();
  }
  return 0;
}
