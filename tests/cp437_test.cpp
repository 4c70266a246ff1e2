// Tests of the code page 437 table: the 8 x 8 shapes and the conversions to and from UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "pc/cp437.h"
#include "pc/cp437_shapes.h"

namespace korvanex {
namespace {

using Shape = std::array<uint8_t, 8>;

int LitRows(const Shape& shape) {
  int rows = 0;
  for (const uint8_t row : shape) rows += row != 0;
  return rows;
}

TEST(Cp437Shapes, KnownGlyphs) {
  const auto& shapes = Cp437Shapes();
  EXPECT_EQ(shapes['A'], (Shape{0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0x00}));
  // Character 2, the filled smiling face the intro's block letters are made of.
  EXPECT_EQ(shapes[2], (Shape{0x7E, 0xFF, 0xDB, 0xFF, 0xC3, 0xE7, 0xFF, 0x7E}));
  // 205 is two full-width lines, not the single line of 196.
  EXPECT_EQ(shapes[205], (Shape{0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00}));
  EXPECT_EQ(LitRows(shapes[196]), 1);
  // 250 is one small dot in the middle, smaller than the bullet 249.
  EXPECT_EQ(shapes[250], (Shape{0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_GT(LitRows(shapes[249]), 1);
  // 9 is a small ring: hollow in the middle.
  EXPECT_EQ(shapes[9][3] & 0x18, 0);
  EXPECT_NE(shapes[9][3], 0);
  EXPECT_EQ(shapes[219], (Shape{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(Cp437Shapes, OnlyTheBlanksAreEmptyAndLookAlikesDiffer) {
  const auto& shapes = Cp437Shapes();
  for (int code = 0; code < 256; ++code) {
    const bool blank = code == 0 || code == ' ' || code == 255;
    EXPECT_EQ(LitRows(shapes[code]) == 0, blank) << "code " << code;
  }
  // Every character but the blanks has a shape of its own.
  for (int a = 0; a < 256; ++a) {
    for (int b = a + 1; b < 256; ++b) {
      if (LitRows(shapes[a]) == 0) continue;
      EXPECT_NE(shapes[a], shapes[b]) << "codes " << a << " and " << b;
    }
  }
  // Characters a lesser font draws alike must differ here.
  const int pairs[][2] = {{179, 186}, {196, 205}, {201, 218}, {188, 217}, {206, 197},
                          {30, 24},   {31, 25},   {16, 26},   {17, 27},   {1, 2}};
  for (const auto& pair : pairs) {
    EXPECT_NE(shapes[pair[0]], shapes[pair[1]]) << pair[0] << " and " << pair[1];
  }
}

TEST(Cp437Conversion, CharactersBothWays) {
  struct Case {
    uint8_t Code;
    std::string Utf8;
  };
  const Case cases[] = {
      {'A', "A"},       {0x84, "\u00e4"}, {0x94, "\u00f6"}, {0x81, "\u00fc"}, {0x8E, "\u00c4"},
      {0x99, "\u00d6"}, {0x9A, "\u00dc"}, {0xE1, "\u00df"}, {0xFD, "\u00b2"}, {0xAB, "\u00bd"},
      {0x15, "\u00a7"}, {0x01, "\u263a"}, {0x02, "\u263b"}, {0x09, "\u25cb"}, {0x0A, "\u25d9"},
      {0x0D, "\u266a"}, {0x0F, "\u263c"}, {0x10, "\u25ba"}, {0x1F, "\u25bc"}, {0x7F, "\u2302"},
      {0xCD, "\u2550"}, {0xC4, "\u2500"}, {0xF9, "\u2219"}, {0xFA, "\u00b7"}, {0xF8, "\u00b0"},
      {0xDB, "\u2588"}, {0xFF, "\u00a0"}, {0x9E, "\u20a7"},
  };
  for (const Case& c : cases) {
    const std::string code(1, static_cast<char>(c.Code));
    EXPECT_EQ(Cp437ToUtf8(code), c.Utf8) << "code " << int{c.Code};
    EXPECT_EQ(Utf8ToCp437(c.Utf8), code) << "code " << int{c.Code};
  }
  EXPECT_EQ(Cp437ToUtf8(std::string(1, '\0')), " ");
  EXPECT_EQ(Cp437ToUtf8("N\x84"
                        "chster Level:"),
            "N\u00e4chster Level:");
}

TEST(Cp437Conversion, EveryCodeSurvivesTheRoundTrip) {
  std::string all;
  for (int code = 1; code < 256; ++code) all.push_back(static_cast<char>(code));
  EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(all)), all);
}

TEST(Cp437Conversion, UnmappableAndMalformedTextBecomesQuestionMarks) {
  struct Case {
    std::string Utf8;
    std::string Cp437;
  };
  const Case cases[] = {
      {"\u20ac 5", "? 5"},  // euro sign: not in the code page
      {"a\xC3", "a?"},      // cut off at the end
      {"\xE2\x82"
       "A",
       "?A"},                       // cut off before the next character
      {"\xC0\xAF", "?"},            // overlong form of "/"
      {"\x80x", "?x"},              // stray continuation byte
      {"\xED\xA0\x80", "?"},        // a surrogate
      {"\xF0\x9F\x98\x80!", "?!"},  // outside the code page
      {"\xFF", "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCp437(c.Utf8), c.Cp437) << c.Cp437;
}

TEST(Cp437Conversion, CodePointLookup) {
  EXPECT_EQ(UnicodeToCp437(U'\u263b'), 2);
  EXPECT_EQ(UnicodeToCp437(2), 2);
  EXPECT_EQ(UnicodeToCp437(0), 0);
  EXPECT_EQ(UnicodeToCp437(13), 13);
  EXPECT_EQ(UnicodeToCp437(U'A'), 'A');
  EXPECT_EQ(UnicodeToCp437(U'\u00e4'), 0x84);
  EXPECT_EQ(UnicodeToCp437(U'\u03b2'), 0xE1) << "beta written for sharp s";
  EXPECT_EQ(UnicodeToCp437(U'\u03bc'), 0xE6);
  EXPECT_EQ(UnicodeToCp437(U'\u20ac'), std::nullopt);
  EXPECT_EQ(UnicodeToCp437(U'\u00e3'), std::nullopt);
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  EXPECT_EQ(Cp437ToUnicode(0xE1), U'\u00df');
}

}  // namespace
}  // namespace korvanex
