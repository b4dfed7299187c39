// The IBM PC character set (code page 437) and Unicode.
//
// Inside the editor every text is CP437 (text.hpp); these functions are the only way out to
// the terminal, the user's locale and the file system, and the only way back in.
//   UnicodeOf      the glyph a code shows on a PC screen, control codes included
//   CodeOfUnicode  the code whose glyph is a code point, if any
//   Utf8Of         a CP437 text as UTF-8, every code as its glyph
//   Cp437Of        UTF-8 back to CP437, '?' for what has no code
//   Utf8Bytes, Utf8BytesOf  the UTF-8 form of one code point
//   CodesOfUtf8Text, Utf8TextOfCodes  a file's UTF-8 text and codes, one to one
//   AsciiStandIn   a plain ASCII look-alike, for terminals that cannot show the glyphs
//   LocaleIsUtf8, CharacterSetLocale  the locale's character set, and the locale asked for
//   PrintableOnTerminal  outside bytes made safe to print on the terminal
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/text.hpp"

namespace qp {

// Codes 1-31 and 127 give the PC's graphic glyphs (U+263A for 1, U+2302 for 127), 0 and 32
// a blank, 255 the no-break space U+00A0.
char32_t UnicodeOf(std::uint8_t code);

// ASCII code points are their own codes, including the control characters; every glyph
// UnicodeOf gives maps back to its code, so codes 1-255 survive the round trip. A few Unicode
// twins of the Greek and math glyphs (U+03B2 for ß, U+2126 for Ω, ...) are also accepted.
std::optional<std::uint8_t> CodeOfUnicode(char32_t codePoint);

Text Utf8Of(std::string_view cp437Text);
// Malformed UTF-8 and code points without a CP437 code each become one '?'.
Text Cp437Of(std::string_view utf8);

// Always a printable ASCII character (32-126); codes 32-126 stand for themselves.
char AsciiStandIn(std::uint8_t code);

// The UTF-8 form of a code point, which takes at most four bytes.
struct Utf8Bytes {
  std::array<char, 4> bytes{};  // the first `size` of them
  std::uint8_t size = 0;        // 1-4

  operator std::string_view() const { return {bytes.data(), size}; }
};
Utf8Bytes Utf8BytesOf(char32_t codePoint);

// A file's text in UTF-8, as codes: ASCII characters are their own codes (control characters
// included), and the glyphs of the codes 128-255 are those codes. Nothing when a byte is not
// UTF-8 or a character is none of those 256, so that a file read this way loses nothing.
std::optional<Text> CodesOfUtf8Text(std::string_view utf8);
// Codes as such a file holds them: 0-127 as their bytes, 128-255 as their glyphs. The way back
// of CodesOfUtf8Text, for every code.
Text Utf8TextOfCodes(std::string_view codes);

// Whether the user's locale, as set for LC_CTYPE, writes characters in UTF-8.
bool LocaleIsUtf8();

// The locale the environment asks for the character set: LC_ALL, else LC_CTYPE, else LANG,
// the first of them set and not empty; empty when none is.
std::string_view CharacterSetLocale();

// Bytes from outside (a path, an argument, a terminal type) as they may be printed on the
// terminal outside the screen: control characters, and anything that is not a character of
// the locale (invalid UTF-8; in a locale that is not UTF-8, every byte above 127), are shown
// as \xNN, so that nothing printed can act on the terminal.
Text PrintableOnTerminal(std::string_view bytes, bool utf8);

}  // namespace qp
