// zlib's functions the replay files and the state's hashes use, for the page: the browser's
// CompressionStream packs (the program waits for it), and a body is unpacked by the page before the
// program reads it.
#include <emscripten.h>
#include <zlib.h>

#include <array>
#include <cstdint>

// clang-format off
EM_ASYNC_JS(int, korvanex_deflate, (uint8_t* destination, int capacity, const uint8_t* source, int length), {
  const input = HEAPU8.slice(source, source + length);
  const stream = new Blob([input]).stream().pipeThrough(new CompressionStream("deflate"));
  const packed = new Uint8Array(await new Response(stream).arrayBuffer());
  if (packed.length > capacity) return -1;
  HEAPU8.set(packed, destination);
  return packed.length;
});

// The page unpacked the body of the replay it hands over (Module.unpackedReplay: packed and raw).
EM_JS(int, korvanex_unpacked, (uint8_t* destination, int capacity, const uint8_t* source, int length), {
  const unpacked = Module.unpackedReplay;
  if (!unpacked || unpacked.packed.length !== length) return -1;
  const packed = HEAPU8.subarray(source, source + length);
  for (let i = 0; i < length; ++i) {
    if (packed[i] !== unpacked.packed[i]) return -1;
  }
  if (unpacked.raw.length > capacity) return -2;
  HEAPU8.set(unpacked.raw, destination);
  return unpacked.raw.length;
});
// clang-format on

namespace {

constexpr std::array<uint32_t, 256> CrcTable = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

}  // namespace

extern "C" {

uLong compressBound(uLong sourceLen) {
  return sourceLen + (sourceLen >> 12) + (sourceLen >> 14) + (sourceLen >> 25) + 13;
}

int compress2(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen, int /*level*/) {
  const int packed =
      korvanex_deflate(dest, static_cast<int>(*destLen), source, static_cast<int>(sourceLen));
  if (packed < 0) return Z_BUF_ERROR;
  *destLen = static_cast<uLongf>(packed);
  return Z_OK;
}

int uncompress(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen) {
  const int raw =
      korvanex_unpacked(dest, static_cast<int>(*destLen), source, static_cast<int>(sourceLen));
  if (raw == -2) return Z_BUF_ERROR;
  if (raw < 0) return Z_DATA_ERROR;
  *destLen = static_cast<uLongf>(raw);
  return Z_OK;
}

uLong crc32(uLong crc, const Bytef* buf, uInt len) {
  if (buf == nullptr) return 0;
  uint32_t c = static_cast<uint32_t>(crc) ^ 0xFFFFFFFFU;
  for (uInt i = 0; i < len; ++i) c = CrcTable[(c ^ buf[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFU;
}

uLong adler32(uLong adler, const Bytef* buf, uInt len) {
  if (buf == nullptr) return 1;
  uint32_t a = static_cast<uint32_t>(adler) & 0xFFFF;
  uint32_t b = (static_cast<uint32_t>(adler) >> 16) & 0xFFFF;
  for (uInt i = 0; i < len; ++i) {
    a = (a + buf[i]) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

}  // extern "C"
