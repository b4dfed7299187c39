#include "base/cp437.hpp"

#include <langinfo.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace qp {
namespace {

// Codes 0-31: the glyphs a PC shows when such a code is written straight into video memory.
constexpr std::array<char32_t, 32> LowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
};

constexpr char32_t House = 0x2302;  // code 127

// Codes 128-255.
constexpr std::array<char32_t, 128> HighGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

// Code points that fonts and keyboards use for the same symbol as a CP437 glyph, which was
// drawn to serve as both (the German ß and the Greek beta, for one).
constexpr std::array<std::pair<char32_t, std::uint8_t>, 7> Twins = {{
    {0x03B2, 225},  // Greek beta
    {0x03BC, 230},  // Greek mu
    {0x2126, 234},  // ohm sign
    {0x2211, 228},  // n-ary summation
    {0x03D5, 237},  // phi symbol
    {0x2205, 237},  // empty set
    {0x2208, 238},  // element of
}};

// ASCII look-alikes, row by row of the code chart.
constexpr std::string_view LowStandIns = " oo*****#o#mfdd*><|!PS-|^v><L-^v";
constexpr std::string_view HighStandIns =
    "CueaaaaceeeiiiAA"   // 128: accented letters lose their accents
    "EaAooouuyOUcLYPf"   // 144: currencies become their initials
    "aiounNao?--//!<>"   // 160
    ".:#|++++++|+++++"   // 176: shades, then box drawing: corners and junctions are +
    "++++-++++++++=++"   // 192: single lines - and |, double lines = and |
    "+++++++++++##|##"   // 208: blocks are #, but the left half block, a thick bar, is |
    "aBGpSsutFOOd8fen"   // 224: Greek letters by their Latin look
    "=+><||/~o..vn2# ";  // 240: 255, the no-break space, is a blank

static_assert(LowStandIns.size() == 32 && HighStandIns.size() == 128);

struct ReverseEntry {
  char32_t codePoint;
  std::uint8_t code;
};

// Every glyph of codes 1-255 and every twin, sorted for a binary search.
const std::vector<ReverseEntry>& ReverseTable() {
  static const std::vector<ReverseEntry> table = [] {
    std::vector<ReverseEntry> entries;
    for (int code = 1; code < 256; ++code) {
      if (code == 32) continue;  // the blank is ASCII, handled before the table
      entries.push_back(
          {UnicodeOf(static_cast<std::uint8_t>(code)), static_cast<std::uint8_t>(code)});
    }
    for (auto [codePoint, code] : Twins) {
      if (codePoint != UnicodeOf(code)) entries.push_back({codePoint, code});
    }
    std::sort(entries.begin(), entries.end(), [](const ReverseEntry& a, const ReverseEntry& b) {
      return a.codePoint < b.codePoint;
    });
    return entries;
  }();
  return table;
}

// Decodes one UTF-8 sequence at the front of `text`, consuming it; an empty optional for a
// malformed sequence, of which one byte is consumed.
std::optional<char32_t> NextCodePoint(std::string_view& text) {
  const auto lead = static_cast<unsigned char>(text.front());
  int length = 1;
  char32_t value = lead;
  if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else if (lead >= 0xE0) {
    length = lead <= 0xEF ? 3 : 0;
    value = lead & 0x0F;
  } else if (lead >= 0xC2) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0x80) {
    length = 0;
  }
  if (length == 0 || text.size() < static_cast<std::size_t>(length)) {
    text.remove_prefix(1);
    return std::nullopt;
  }
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) {
      text.remove_prefix(1);
      return std::nullopt;
    }
    value = value << 6 | (next & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not characters.
  static constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < Least[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
    text.remove_prefix(1);
    return std::nullopt;
  }
  text.remove_prefix(length);
  return value;
}

}  // namespace

char32_t UnicodeOf(std::uint8_t code) {
  if (code < 32) return LowGlyphs[code];
  if (code < 127) return code;
  if (code == 127) return House;
  return HighGlyphs[code - 128];
}

std::optional<std::uint8_t> CodeOfUnicode(char32_t codePoint) {
  if (codePoint < 128) return static_cast<std::uint8_t>(codePoint);
  const auto& table = ReverseTable();
  auto found = std::lower_bound(
      table.begin(), table.end(), codePoint,
      [](const ReverseEntry& entry, char32_t wanted) { return entry.codePoint < wanted; });
  if (found == table.end() || found->codePoint != codePoint) return std::nullopt;
  return found->code;
}

Utf8Bytes Utf8BytesOf(char32_t codePoint) {
  Utf8Bytes utf8;
  const auto put = [&](std::uint32_t byte) { utf8.bytes[utf8.size++] = static_cast<char>(byte); };
  if (codePoint < 0x80) {
    put(codePoint);
  } else if (codePoint < 0x800) {
    put(0xC0 | codePoint >> 6);
    put(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    put(0xE0 | codePoint >> 12);
    put(0x80 | (codePoint >> 6 & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  } else {
    put(0xF0 | codePoint >> 18);
    put(0x80 | (codePoint >> 12 & 0x3F));
    put(0x80 | (codePoint >> 6 & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  }
  return utf8;
}

Text Utf8Of(std::string_view cp437Text) {
  Text out;
  out.reserve(cp437Text.size());
  for (char c : cp437Text)
    out += Utf8BytesOf(UnicodeOf(CodeOf(c)));
  return out;
}

Text Cp437Of(std::string_view utf8) {
  Text out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    std::optional<std::uint8_t> code;
    if (std::optional<char32_t> codePoint = NextCodePoint(utf8)) code = CodeOfUnicode(*codePoint);
    out += code ? CharOf(*code) : '?';
  }
  return out;
}

std::optional<Text> CodesOfUtf8Text(std::string_view utf8) {
  Text codes;
  codes.reserve(utf8.size());
  while (!utf8.empty()) {
    if (CodeOf(utf8.front()) < 0x80) {
      codes += utf8.front();
      utf8.remove_prefix(1);
      continue;
    }
    const std::optional<char32_t> codePoint = NextCodePoint(utf8);
    if (!codePoint) return std::nullopt;
    // Only the upper half of the chart: the glyphs of the lower codes are not their bytes.
    const std::optional<std::uint8_t> code = CodeOfUnicode(*codePoint);
    if (!code || *code < 0x80 || UnicodeOf(*code) != *codePoint) return std::nullopt;
    codes += CharOf(*code);
  }
  return codes;
}

Text Utf8TextOfCodes(std::string_view codes) {
  Text utf8;
  utf8.reserve(codes.size());
  for (char c : codes) {
    if (CodeOf(c) < 0x80)
      utf8 += c;
    else
      utf8 += Utf8BytesOf(UnicodeOf(CodeOf(c)));
  }
  return utf8;
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
}

std::string_view CharacterSetLocale() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* locale = std::getenv(variable);
    if (locale != nullptr && *locale != '\0') return locale;
  }
  return {};
}

Text PrintableOnTerminal(std::string_view bytes, bool utf8) {
  Text out;
  while (!bytes.empty()) {
    const std::string_view from = bytes;
    const std::optional<char32_t> codePoint = NextCodePoint(bytes);
    const std::string_view read = from.substr(0, from.size() - bytes.size());
    const bool control =
        !codePoint || *codePoint < 0x20 || (*codePoint >= 0x7F && *codePoint < 0xA0);
    if (!control && (utf8 || *codePoint < 0x80)) {
      out += read;
      continue;
    }
    for (char c : read) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", CodeOf(c));
      out += escape;
    }
  }
  return out;
}

char AsciiStandIn(std::uint8_t code) {
  if (code < 32) return LowStandIns[code];
  if (code < 127) return static_cast<char>(code);
  if (code == 127) return '^';
  return HighStandIns[code - 128];
}

}  // namespace qp
