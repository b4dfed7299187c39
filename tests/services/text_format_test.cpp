// The text file format apart from any file: which form a file's bytes are in, the lines they
// hold, and the bytes those lines are written back as.
#include "services/text_format.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.hpp"

namespace qp {
namespace {

using Lines = std::vector<Text>;

constexpr TextForm Pc{};
constexpr TextForm PcUtf8{LineEnds::Pc, Encoding::Utf8};
constexpr TextForm Unix{LineEnds::Unix};
constexpr TextForm UnixUtf8{LineEnds::Unix, Encoding::Utf8};

constexpr TextForm Unended(TextForm form) {
  form.lastLineEnded = false;
  return form;
}
constexpr TextForm EndMarked(TextForm form) {
  form.endMark = true;
  return form;
}
constexpr TextForm ByteOrderMarked(TextForm form) {
  form.byteOrderMark = true;
  return form;
}

struct Read {
  Lines lines;
  TextForm form;
  bool tookAll = false;
};

Read ReadAll(const std::string& bytes) {
  TextReader reader(bytes, false);
  Read read;
  while (!reader.AtEnd())
    read.lines.push_back(reader.NextLine());
  read.form = reader.Form();
  read.tookAll = reader.TookAll();
  return read;
}

std::string Written(const Lines& lines, const TextForm& form) {
  TextWriter writer(form);
  std::string bytes;
  for (const Text& line : lines)
    writer.AppendLine(bytes, line);
  writer.AppendEnd(bytes);
  return bytes;
}

std::string Form(const TextForm& form) {
  return std::string(form.lineEnds == LineEnds::Pc ? "PC" : "Unix") +
         (form.encoding == Encoding::Utf8 ? " UTF-8" : " CP437") +
         (form.lastLineEnded ? "" : ", last line unended") + (form.endMark ? ", end mark" : "") +
         (form.byteOrderMark ? ", byte-order mark" : "");
}

// The codes 128 to 255 and their glyphs in UTF-8, in the order of the chart.
const std::string UpperCodes = [] {
  std::string codes;
  for (int code = 128; code < 256; ++code)
    codes += CharOf(code);
  return codes;
}();
const std::string UpperGlyphs =
    "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌"
    "█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
// Every ASCII code a Unix line can hold: all but 0 (dropped), 10 (its end) and 26 (the end).
const std::string AsciiOfALine = [] {
  std::string codes;
  for (int code = 1; code < 128; ++code)
    if (code != 10 && code != 26) codes += CharOf(code);
  return codes;
}();

// Each file is read, and its lines are saved unchanged in the form it was read in: a file read
// whole in any form comes back byte for byte, and a PC file as the PC's format writes it.
TEST(TextFormat, FilesReadWholeAreSavedBackAsTheyCame) {
  struct Case {
    std::string name;
    std::string bytes;
    TextForm form;
    Lines lines;
    std::string saved = bytes;  // when not the bytes read
  };
  const Case cases[] = {
      {"PC", "ab\r\ncd\r\n\x1a", Pc, {"ab", "cd"}},
      {"PC, no end mark", "ab\r\ncd\r\n", Pc, {"ab", "cd"}, "ab\r\ncd\r\n\x1a"},
      {"PC, last line unended", "ab\r\ncd", Pc, {"ab", "cd"}, "ab\r\ncd\r\n\x1a"},
      {"PC CP437", "\x81\xdb\r\n\x1a", Pc, {"\x81\xdb"}},
      {"PC UTF-8", "caf\xc3\xa9\r\n\x1a", PcUtf8, {"caf\x82"}},
      {"PC UTF-8, unended",
       "ab\r\ncaf\xc3\xa9",
       PcUtf8,
       {"ab", "caf\x82"},
       "ab\r\ncaf\xc3\xa9\r\n\x1a"},
      {"Unix", "ab\ncd\n", Unix, {"ab", "cd"}},
      {"Unix, last line unended", "ab\ncd", Unended(Unix), {"ab", "cd"}},
      {"Unix, end mark", "ab\ncd\n\x1a", EndMarked(Unix), {"ab", "cd"}},
      {"Unix, unended and end mark", "ab\ncd\x1a", EndMarked(Unended(Unix)), {"ab", "cd"}},
      {"Unix CP437", "\x81\xdb\n", Unix, {"\x81\xdb"}},
      {"Unix UTF-8",
       "caf\xc3\xa9\ncr\xc3\xa8me\n",
       UnixUtf8,
       {"caf\x82",
        "cr\x8a"
        "me"}},
      {"Unix UTF-8, unended", "caf\xc3\xa9", Unended(UnixUtf8), {"caf\x82"}},
      {"Unix UTF-8, end mark", "caf\xc3\xa9\n\x1a", EndMarked(UnixUtf8), {"caf\x82"}},
      {"Unix, empty lines", "\n\nx\n\n", Unix, {"", "", "x", ""}},
      {"empty", "", Unix, {}},
      {"an end mark alone", "\x1a", EndMarked(Unix), {}},
      {"a byte-order mark",
       "\xEF\xBB\xBF"
       "ab\ncd\n",
       ByteOrderMarked(UnixUtf8),
       {"ab", "cd"}},
      {"a byte-order mark, PC",
       "\xEF\xBB\xBF"
       "ab\r\n\x1a",
       ByteOrderMarked(PcUtf8),
       {"ab"}},
      {"a byte-order mark alone", "\xEF\xBB\xBF", ByteOrderMarked(UnixUtf8), {}},
      // Mixed line ends, each way round.
      {"Unix with one CR LF", "a\nb\r\nc\nd\n", Unix, {"a", "b\r", "c", "d"}},
      {"Unix with a CR inside", "a\rb\nc\n", Unix, {"a\rb", "c"}},
      {"PC with one bare LF", "a\r\nb\nc\r\nd\r\n\x1a", Pc, {"a", "b\nc", "d"}},
      {"a BASIC line holding line feeds", "10 A\n\n\nB\r\n\x1a", Pc, {"10 A\n\n\nB"}},
      {"more LFs but a CR LF last", "a\nb\nc\r\n", Pc, {"a\nb\nc"}, "a\nb\nc\r\n\x1a"},
      {"more LFs but a CR last", "a\nb\nc\r", Pc, {"a\nb\nc"}, "a\nb\nc\r\n\x1a"},
      {"more LFs but an end mark", "a\nb\r\nc\n\x1a", Pc, {"a\nb", "c\n"}, "a\nb\r\nc\n\r\n\x1a"},
      {"as many LFs as CR LFs", "ab\ncd\r\n", Pc, {"ab\ncd"}, "ab\ncd\r\n\x1a"},
      {"as many, an LF last", "a\r\nb\n", Pc, {"a", "b\n"}, "a\r\nb\n\r\n\x1a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Read read = ReadAll(c.bytes);
    EXPECT_EQ(Form(read.form), Form(c.form));
    EXPECT_EQ(read.lines, c.lines);
    EXPECT_TRUE(read.tookAll);
    EXPECT_EQ(Written(read.lines, read.form), c.saved);
  }
}

// Only a text all of whose characters have a code of their own in UTF-8 is read as UTF-8; any
// other is read as its bytes and written back as they were.
TEST(TextFormat, UnlessEveryCharacterHasAGlyphCodeTheBytesAreTheCodes) {
  struct Case {
    std::string name;
    std::string bytes;
  };
  const Case cases[] = {
      {"plain ASCII", "plain\t\x01\x7f\n"},
      {"a character outside the table", "caf\xc3\xa9 5 \xe2\x82\xac\n"},
      {"the glyph of a code below 32", "\xe2\x99\xa5 \xe2\x96\xba\n"},  // ♥ ►
      {"the glyph of 127", "\xe2\x8c\x82\n"},                           // ⌂
      {"a twin of a glyph", "\xce\xb2\n"},                              // Greek beta for ß
      {"a lone lead byte", "caf\xc3\n"},
      {"a lead byte before ASCII",
       "caf\xc3"
       "e\n"},
      {"an overlong form", "\xc0\xaf\n"},
      {"a byte-order mark before a bad byte",
       "\xEF\xBB\xBF"
       "caf\x82\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Read read = ReadAll(c.bytes);
    EXPECT_EQ(read.form.encoding, Encoding::Cp437);
    EXPECT_EQ(read.lines, Lines{c.bytes.substr(0, c.bytes.size() - 1)});
    EXPECT_EQ(Written(read.lines, read.form), c.bytes);
  }
}

TEST(TextFormat, AUtf8TextOfEveryUpperGlyphAndEveryAsciiCodeRoundTrips) {
  const std::string bytes = AsciiOfALine + "\n" + UpperGlyphs + "\n";
  const Read read = ReadAll(bytes);
  EXPECT_EQ(Form(read.form), Form(UnixUtf8));
  EXPECT_EQ(read.lines, (Lines{AsciiOfALine, UpperCodes}));
  EXPECT_EQ(Written(read.lines, read.form), bytes);
}

TEST(TextFormat, LinesOfUtf8AreCutAfter255Characters) {
  std::string accents;
  for (int n = 0; n < 256; ++n)
    accents += "\xc3\xa9";
  const Read whole = ReadAll(accents.substr(2) + "\n");
  EXPECT_EQ(whole.lines, Lines{Text(255, '\x82')});
  EXPECT_TRUE(whole.tookAll);
  const Read cut = ReadAll(accents + "\n");
  EXPECT_EQ(cut.lines, (Lines{Text(255, '\x82'), "\x82"}));
  EXPECT_FALSE(cut.tookAll);
}

// Every code a line may hold is written and read back as itself in UTF-8, as in CP437, but for
// the two that end a Unix line or its file.
TEST(TextFormat, EveryCodeButTwoComesBackFromAUnixLine) {
  std::string allCodes;
  for (int code = 1; code < 256; ++code)
    if (code != 10 && code != 26) allCodes += CharOf(code);
  for (const TextForm& form : {Unix, UnixUtf8}) {
    SCOPED_TRACE(Form(form));
    const Read read = ReadAll(Written({allCodes}, form));
    EXPECT_EQ(read.lines, Lines{allCodes});
    EXPECT_EQ(read.form, form);
  }
  EXPECT_EQ(ReadAll(Written({"a\nb"}, UnixUtf8)).lines, (Lines{"a", "b"}));
  EXPECT_EQ(ReadAll(Written({"a\x1a"
                             "b",
                             "c"},
                            UnixUtf8))
                .lines,
            Lines{"a"});
}

TEST(TextFormat, WrittenForms) {
  struct Case {
    std::string name;
    Lines lines;
    TextForm form;
    std::string bytes;
  };
  const Case cases[] = {
      {"PC", {"a", "", "b\r\x1a\n"}, Pc, "a\r\n\r\nb\r\x1a\n\r\n\x1a"},
      {"PC, no lines", {}, Pc, "\x1a"},
      {"PC UTF-8 with a mark",
       {"\x82", "\x03"},
       ByteOrderMarked(PcUtf8),
       "\xEF\xBB\xBF\xc3\xa9\r\n\x03\r\n\x1a"},
      {"Unix", {"a", "", "b"}, Unix, "a\n\nb\n"},
      {"Unix, unended", {"a", "", "b"}, Unended(Unix), "a\n\nb"},
      {"Unix, no lines", {}, Unix, ""},
      // An empty last line without its line end would not be read back at all.
      {"Unix, unended, an empty last line", {"a", ""}, Unended(Unix), "a\n\n"},
      {"Unix UTF-8, unended, end mark",
       {"\x82", "\xff"},
       EndMarked(Unended(UnixUtf8)),
       "\xc3\xa9\n\xc2\xa0\x1a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Written(c.lines, c.form), c.bytes);
  }
}

// What the command line chooses replaces what the file showed; what belonged only to the form
// replaced goes with it.
TEST(TextFormat, AChosenFormReplacesTheFilesOwn) {
  struct Case {
    std::string name;
    TextForm found;
    FormChoice choice;
    TextForm form;
  };
  const Case cases[] = {
      {"nothing chosen", EndMarked(Unended(UnixUtf8)), {}, EndMarked(Unended(UnixUtf8))},
      {"the same", EndMarked(Unix), {LineEnds::Unix, Encoding::Cp437}, EndMarked(Unix)},
      {"PC for Unix", EndMarked(Unended(Unix)), {LineEnds::Pc, std::nullopt}, Pc},
      {"Unix for PC", PcUtf8, {LineEnds::Unix, std::nullopt}, UnixUtf8},
      {"CP437 for UTF-8", ByteOrderMarked(UnixUtf8), {std::nullopt, Encoding::Cp437}, Unix},
      {"UTF-8 for CP437", Pc, {std::nullopt, Encoding::Utf8}, PcUtf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Form(Chosen(c.found, c.choice)), Form(c.form));
  }
}

TEST(TextFormat, AReadAtTheEndFails) {
  TextReader reader("ab\n", false);
  reader.NextLine();
  EXPECT_THROW(reader.NextLine(), Failure);
}

}  // namespace
}  // namespace qp
