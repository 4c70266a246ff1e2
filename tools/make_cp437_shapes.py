#!/usr/bin/env python3
# Makes src/pc/cp437_shapes.cpp, the 8 x 8 shapes of the 256 code page 437 characters, from console fonts.
"""Writes the 8 x 8 character shape table of the program.

The shapes are taken from PSF console fonts with a Unicode table (by default the VGA 8-line fonts
of Debian's console-setup-linux package): each code page 437 character is looked up by the Unicode
character it shows, in the first font that has a glyph of its own for it; the few characters no
font has are drawn here. Run it once after changing the table; the output is kept in the project so
the build needs no font package.

    tools/make_cp437_shapes.py [--output shapes.cpp] [font.psf.gz ...]
"""

import gzip
import pathlib
import sys

# The fonts in order of preference: the second supplies the double box lines and the triangles that
# the first only approximates.
DEFAULT_FONTS = ["/usr/share/consolefonts/Uni2-VGA8.psf.gz",
                 "/usr/share/consolefonts/FullGreek-VGA8.psf.gz"]
DEFAULT_OUTPUT = pathlib.Path(__file__).resolve().parent.parent / "src/pc/cp437_shapes.cpp"

# The graphic symbols the PC shows for the control range 1..31 and for 127.
CONTROL_SYMBOLS = [
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
]
HOUSE = 0x2302

# Characters the font may show under another code point of the same look.
SAME_LOOK = {0x25BA: 0x25B6, 0x25C4: 0x25C0}  # the pointers drawn as the filled triangles

# The Greek and mathematical letters 0xE0..0xEF, drawn here: the console fonts show several of
# them with the glyphs of box-drawing or other characters. These take precedence over the fonts.
GREEK_SHAPES = {
    0xE0: ['........', '........', '.###.##.', '##.###..', '##..#...', '##.###..', '.###.##.', '........'],
    0xE1: ['........', '.####...', '##..##..', '#####...', '##..##..', '#####...', '##......', '##......'],
    0xE2: ['........', '######..', '##..##..', '##......', '##......', '##......', '##......', '........'],
    0xE3: ['........', '#######.', '.##.##..', '.##.##..', '.##.##..', '.##.##..', '.##.##..', '........'],
    0xE4: ['######..', '##..##..', '.##.....', '..##....', '.##.....', '##..##..', '######..', '........'],
    0xE5: ['........', '........', '.######.', '##.##...', '##.##...', '##.##...', '.###....', '........'],
    0xE6: ['........', '.##..##.', '.##..##.', '.##..##.', '.##..##.', '.#####..', '.##.....', '##......'],
    0xE7: ['........', '.###.##.', '##.###..', '...##...', '...##...', '...##...', '...##...', '........'],
    0xE8: ['######..', '..##....', '.####...', '##..##..', '##..##..', '.####...', '..##....', '######..'],
    0xE9: ['..###...', '.##.##..', '##...##.', '#######.', '##...##.', '.##.##..', '..###...', '........'],
    0xEA: ['..###...', '.##.##..', '##...##.', '##...##.', '.##.##..', '.##.##..', '###.###.', '........'],
    0xEB: ['...###..', '..##....', '...##...', '.#####..', '##..##..', '##..##..', '.####...', '........'],
    0xEC: ['........', '........', '.######.', '##.##.##', '##.##.##', '.######.', '........', '........'],
    0xED: ['.....##.', '....##..', '.######.', '##.##.##', '##.##.##', '.######.', '.##.....', '##......'],
    0xEE: ['..###...', '.##.....', '##......', '#####...', '##......', '.##.....', '..###...', '........'],
    0xEF: ['.####...', '##..##..', '##..##..', '##..##..', '##..##..', '##..##..', '##..##..', '........'],
}

# Our own drawings of the characters the VGA console fonts lack, one string a row.
OWN_SHAPES = {
    0x20A7: ["####....", "#...#...", "#...#...", "####..#.", "#....###",  # peseta
             "#.....#.", "#.....#.", "#......#"],
    0x2310: ["........", "........", "........", "######..", "##......",  # reversed not
             "##......", "........", "........"],
    0x221E: ["........", "........", ".##.##..", "#..#..#.", "#..#..#.",  # infinity
             ".##.##..", "........", "........"],
    0x2229: ["........", "..####..", ".##..##.", ".##..##.", ".##..##.",  # intersection
             ".##..##.", ".##..##.", "........"],
    0x2261: ["........", ".######.", "........", ".######.", "........",  # identical to
             ".######.", "........", "........"],
}


def cp437_unicode(code):
    """The Unicode character code page 437 shows for a byte (0 shows as a blank)."""
    if code < 0x20:
        return CONTROL_SYMBOLS[code]
    if code == 0x7F:
        return HOUSE
    return ord(bytes([code]).decode("cp437"))


def read_psf(path):
    """Glyph bitmaps and the Unicode -> glyph index map of a PSF 1 or PSF 2 font."""
    data = gzip.open(path).read() if str(path).endswith(".gz") else open(path, "rb").read()
    unicode_map = {}
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 0x01 else 256
        glyphs = [data[4 + i * height:4 + (i + 1) * height] for i in range(count)]
        if mode & 0x02:
            at = 4 + count * height
            for index in range(count):
                in_sequence = False
                while True:
                    value = int.from_bytes(data[at:at + 2], "little")
                    at += 2
                    if value == 0xFFFF:
                        break
                    if value == 0xFFFE:
                        in_sequence = True
                    elif not in_sequence:
                        unicode_map.setdefault(value, index)
        return glyphs, height, 1, unicode_map
    if data[:4] == b"\x72\xb5\x4a\x86":
        fields = [int.from_bytes(data[i:i + 4], "little") for i in range(4, 32, 4)]
        _, header_size, flags, count, glyph_size, height, width = fields
        row_bytes = (width + 7) // 8
        glyphs = [data[header_size + i * glyph_size:header_size + (i + 1) * glyph_size]
                  for i in range(count)]
        if flags & 0x01:
            table = data[header_size + count * glyph_size:]
            for index, entry in enumerate(table.split(b"\xff")[:count]):
                single = entry.split(b"\xfe")[0].decode("utf-8", "replace")
                for character in single:
                    unicode_map.setdefault(ord(character), index)
        return glyphs, height, row_bytes, unicode_map
    raise SystemExit(f"{path}: not a PSF font")


def cp437_glyphs(font):
    """For each code page 437 code, the font's own glyph for it, or None where the font has none or
    only approximates it with the glyph of another character (double box lines drawn as single ones,
    the triangles as arrows)."""
    glyphs, height, row_bytes, unicode_map = read_psf(font)
    if height != 8 or row_bytes != 1:
        raise SystemExit(f"{font}: glyphs of {height} rows, {row_bytes} bytes wide; 8 x 8 needed")
    indices = {}
    for code in range(1, 256):
        character = cp437_unicode(code)
        index = unicode_map.get(character, unicode_map.get(SAME_LOOK.get(character, -1)))
        if index is not None:
            indices[code] = index
    users = {}
    for code, index in indices.items():
        users.setdefault(index, []).append(code)
    result = [None] * 256
    for code, index in indices.items():
        glyph = bytes(glyphs[index][:8])
        if len(users[index]) == 1 or not any(glyph):
            result[code] = glyph
    return result


def main():
    arguments = sys.argv[1:]
    output = DEFAULT_OUTPUT
    if len(arguments) >= 2 and arguments[0] == "--output":
        output = pathlib.Path(arguments[1])
        arguments = arguments[2:]
    fonts = arguments or DEFAULT_FONTS
    per_font = [cp437_glyphs(font) for font in fonts]

    shapes = []
    missing = []
    for code in range(256):
        found = next((glyphs[code] for glyphs in per_font if glyphs[code] is not None), None)
        character = cp437_unicode(code)
        if code == 0:
            found = bytes(8)
        elif code in GREEK_SHAPES:
            found = bytes(int(row.replace("#", "1").replace(".", "0"), 2)
                          for row in GREEK_SHAPES[code])
        elif found is None and character in OWN_SHAPES:
            rows = OWN_SHAPES[character]
            found = bytes(int(row.replace("#", "1").replace(".", "0"), 2) for row in rows)
        if found is None:
            missing.append(f"{code:#04x} (U+{character:04X})")
            found = bytes(8)
        shapes.append(found)
    if missing:
        raise SystemExit("no glyph for " + ", ".join(missing))

    lines = [
        "// The 8 x 8 shapes of the 256 code page 437 characters, made by tools/make_cp437_shapes.py.",
        "// The Greek and mathematical letters 0xE0..0xEF are drawn by the tool itself: the console",
        "// fonts it reads give some of them the shapes of box lines and other letters.",
        '#include "pc/cp437_shapes.h"',
        "",
        "namespace korvanex {",
        "",
        "// clang-format off",
        "const std::array<std::array<uint8_t, 8>, 256>& Cp437Shapes() {",
        "  static constexpr std::array<std::array<uint8_t, 8>, 256> Shapes = {{",
    ]
    for code, shape in enumerate(shapes):
        row = ", ".join(f"0x{b:02X}" for b in shape)
        shown = cp437_unicode(code)
        label = chr(shown) if 0x20 < code < 0xFF and code not in (0x5C, 0x7F) else f"U+{shown:04X}"
        lines.append(f"      {{{row}}},  // {code:#04x} {label}")
    lines += [
        "  }};",
        "  return Shapes;",
        "}",
        "// clang-format on",
        "",
        "}  // namespace korvanex",
        "",
    ]
    output.write_text("\n".join(lines), encoding="utf-8")


if __name__ == "__main__":
    main()
