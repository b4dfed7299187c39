#include "base/cp437.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <set>
#include <string>

namespace qp {
namespace {

std::string AllCodesFrom1() {
  std::string codes;
  for (int code = 1; code < 256; ++code)
    codes += CharOf(code);
  return codes;
}

TEST(Cp437, EveryCodeHasItsOwnGlyphAndComesBack) {
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) {
    const char32_t glyph = UnicodeOf(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(seen.insert(glyph).second)
        << "code " << code << " shares U+" << std::hex << static_cast<std::uint32_t>(glyph);
    EXPECT_EQ(CodeOfUnicode(glyph), code) << "code " << code;
  }
  const std::string codes = AllCodesFrom1();
  EXPECT_EQ(Cp437Of(Utf8Of(codes)), codes);
}

// A file's UTF-8 text is its codes one to one: ASCII as itself, the rest as the glyphs of the
// upper half of the chart; nothing else is taken.
TEST(Cp437, EveryCodeComesBackFromAUtf8Text) {
  std::string codes;
  for (int code = 0; code < 256; ++code)
    codes += CharOf(code);
  const Text utf8 = Utf8TextOfCodes(codes);
  EXPECT_EQ(utf8.substr(0, 128), codes.substr(0, 128));
  EXPECT_EQ(utf8.substr(128, 4), "\u00C7\u00FC");
  EXPECT_EQ(CodesOfUtf8Text(utf8), codes);
  for (std::string_view outside : {"\u263A", "\u2302", "\u03B2", "\u20AC", "\xc3", "\xc0\xaf"})
    EXPECT_EQ(CodesOfUtf8Text(outside), std::nullopt) << testing::PrintToString(outside);
}

// Landmarks of the chart, one or two in each of its regions, so that a shifted row shows.
TEST(Cp437, GlyphsAreThoseOfThePcScreen) {
  const std::pair<int, char32_t> landmarks[] = {
      {0, U' '},   {1, U'☺'},   {2, U'☻'},   {3, U'♥'},   {7, U'•'},   {10, U'◙'},
      {13, U'♪'},  {27, U'←'},  {31, U'▼'},  {32, U' '},  {65, U'A'},  {126, U'~'},
      {127, U'⌂'}, {128, U'Ç'}, {155, U'¢'}, {158, U'₧'}, {176, U'░'}, {179, U'│'},
      {196, U'─'}, {205, U'═'}, {218, U'┌'}, {219, U'█'}, {220, U'▄'}, {221, U'▌'},
      {223, U'▀'}, {224, U'α'}, {225, U'ß'}, {240, U'≡'}, {254, U'■'}, {255, U'\u00A0'},
  };
  for (auto [code, glyph] : landmarks)
    EXPECT_EQ(UnicodeOf(static_cast<std::uint8_t>(code)), glyph) << "code " << code;
}

// The C library's own table of code page 437 (iconv), made apart from QP's: the upper half of
// the chart, where a glyph shifted or mistyped would show as a wrong letter or box piece. The
// lower half the C library maps to control characters, not to the glyphs of the PC screen.
TEST(Cp437, TheUpperHalfIsTheCLibrarysCodePage437) {
  const iconv_t converter = iconv_open("UTF-32LE", "CP437");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1)) << "the C library lacks CP437";
  for (int code = 128; code < 256; ++code) {
    char in = CharOf(code);
    unsigned char out[4] = {};
    char* from = &in;
    char* to = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    ASSERT_EQ(iconv(converter, &from, &inLeft, &to, &outLeft), 0u) << "code " << code;
    const char32_t expected = out[0] | out[1] << 8 | out[2] << 16 | char32_t{out[3]} << 24;
    EXPECT_EQ(static_cast<std::uint32_t>(UnicodeOf(static_cast<std::uint8_t>(code))),
              static_cast<std::uint32_t>(expected))
        << "code " << code;
  }
  iconv_close(converter);
}

TEST(Cp437, Utf8FormsHaveTheRightLength) {
  EXPECT_EQ(Utf8Of("A\x01\xdb\xff"), "A\u263A\u2588\u00A0");
  EXPECT_EQ(Utf8Of(std::string(1, '\0')), " ");
}

TEST(Cp437, WhatHasNoCodeBecomesAQuestionMark) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain ASCII\t\r", "plain ASCII\t\r"},
      {"\u20AC5", "?5"},                       // the euro sign has no code
      {"\U0001F600", "?"},                     // nor has anything beyond the BMP
      {"\u03B2\u03BC\u2126", "\xe1\xe6\xea"},  // twins: beta, micro, ohm
      {"a\xff"
       "b",
       "a?b"},                  // a byte no UTF-8 sequence starts with
      {"\xc3", "?"},            // a sequence cut off at the end
      {"\xc3(", "?("},          // a lead byte without its continuation
      {"\xc0\xaf", "??"},       // an overlong form
      {"\xed\xa0\x80", "???"},  // a surrogate
  };
  for (const auto& [utf8, cp437] : cases)
    EXPECT_EQ(Cp437Of(utf8), cp437) << utf8;
}

TEST(Cp437, AsciiStandInsArePrintableLookAlikes) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE("code " + std::to_string(code));
    const char standIn = AsciiStandIn(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(standIn >= 32 && standIn <= 126);
    if (code >= 32 && code <= 126) {
      EXPECT_EQ(standIn, code);
    }
  }
  // 221, the bar of every prompt and displayed line, stands apart from the blocks beside it.
  const std::pair<int, char> landmarks[] = {
      {0, ' '},   {1, 'o'},   {16, '>'},  {17, '<'},  {24, '^'},  {130, 'e'}, {142, 'A'},
      {165, 'N'}, {179, '|'}, {186, '|'}, {196, '-'}, {205, '='}, {218, '+'}, {206, '+'},
      {219, '#'}, {220, '#'}, {221, '|'}, {222, '#'}, {255, ' '},
  };
  for (auto [code, standIn] : landmarks)
    EXPECT_EQ(AsciiStandIn(static_cast<std::uint8_t>(code)), standIn) << "code " << code;
}

TEST(Cp437, OutsideBytesArePrintedWithoutControlCharacters) {
  const struct {
    const char* bytes;
    const char* inUtf8;
    const char* elsewhere;
  } cases[] = {
      {"/home/ann/LETTER.TXT", "/home/ann/LETTER.TXT", "/home/ann/LETTER.TXT"},
      {"a\x1b]0;title\x07z", "a\\x1b]0;title\\x07z", "a\\x1b]0;title\\x07z"},  // C0 controls
      {"tab\there\n", "tab\\x09here\\x0a", "tab\\x09here\\x0a"},
      {"del\x7f", "del\\x7f", "del\\x7f"},
      {"\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J", "\\xc2\\x9b2J"},  // a C1 control: the 8-bit CSI
      {"\x9b"
       "2J",
       "\\x9b2J", "\\x9b2J"},  // the same as a raw byte
      {"\xc3\x9c"
       "bung",
       "\xc3\x9c"
       "bung",
       "\\xc3\\x9cbung"},          // Ü: a character of UTF-8 only
      {"\xc3", "\\xc3", "\\xc3"},  // cut off
  };
  for (const auto& [bytes, inUtf8, elsewhere] : cases) {
    SCOPED_TRACE(inUtf8);
    EXPECT_EQ(PrintableOnTerminal(bytes, true), inUtf8);
    EXPECT_EQ(PrintableOnTerminal(bytes, false), elsewhere);
  }
}

}  // namespace
}  // namespace qp
