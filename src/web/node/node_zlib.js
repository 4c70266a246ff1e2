// zlib's functions the runner uses, for WebAssembly under Node.js: Node's own zlib does the
// compressing, the checksum is computed here. Same formats, so replay files go both ways.
mergeInto(LibraryManager.library, {
  $korvanexCrcTable: [],
  crc32__deps: ["$korvanexCrcTable"],
  crc32: function(crc, buffer, length) {
    if (korvanexCrcTable.length === 0) {
      for (let n = 0; n < 256; ++n) {
        let c = n;
        for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
        korvanexCrcTable.push(c >>> 0);
      }
    }
    if (buffer === 0) return 0;
    let c = (crc ^ 0xFFFFFFFF) >>> 0;
    for (let i = 0; i < length; ++i) {
      c = korvanexCrcTable[(c ^ HEAPU8[buffer + i]) & 0xFF] ^ (c >>> 8);
    }
    return (c ^ 0xFFFFFFFF) >>> 0;
  },
  adler32: function(adler, buffer, length) {
    if (buffer === 0) return 1;
    let a = adler & 0xFFFF;
    let b = (adler >>> 16) & 0xFFFF;
    for (let i = 0; i < length; ++i) {
      a = (a + HEAPU8[buffer + i]) % 65521;
      b = (b + a) % 65521;
    }
    return ((b << 16) | a) >>> 0;
  },
  compressBound: function(length) {
    return length + (length >>> 12) + (length >>> 14) + (length >>> 25) + 13;
  },
  compress2: function(destination, destinationLength, source, sourceLength, level) {
    const packed = require("zlib").deflateSync(HEAPU8.subarray(source, source + sourceLength),
                                               {level: level});
    if (packed.length > HEAPU32[destinationLength >> 2]) return -5;  // Z_BUF_ERROR
    HEAPU8.set(packed, destination);
    HEAPU32[destinationLength >> 2] = packed.length;
    return 0;
  },
  uncompress: function(destination, destinationLength, source, sourceLength) {
    let raw;
    try {
      raw = require("zlib").inflateSync(HEAPU8.subarray(source, source + sourceLength));
    } catch (error) {
      return -3;  // Z_DATA_ERROR
    }
    if (raw.length > HEAPU32[destinationLength >> 2]) return -5;
    HEAPU8.set(raw, destination);
    HEAPU32[destinationLength >> 2] = raw.length;
    return 0;
  },
});
