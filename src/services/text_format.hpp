// The text file format, apart from any file: the bytes of a file into lines, and lines into the
// bytes of a file, in the form the file holds them.
//
//   TextForm    how a file holds its text: its line ends (LineEnds), its encoding (Encoding)
//               and how it ends
//   FormChoice  the parts of a form chosen on the command line rather than found in a file
//   Chosen      a form with the choices in place of what was found
//   TextReader  the lines of a file's bytes, one at a time, the form they came in, and whether
//               they took it all
//   TextWriter  lines into the bytes of a file of a given form
//
// A PC file: a line ends at 13, and a 10 directly after it belongs to the line end; any other 10
// stays in the line, with a 13 right after it. Written lines end in 13 10, whatever their
// length, and one 26 follows the last line.
// A Unix file: a line ends at each 10; a 13 is a character of the line. Written lines end in
// 10, the last one only if the file's last line had its line end, and a 26 follows them only
// if the file ended in one. A file is a Unix file when it holds no 13 at all, or when its 10s
// without a 13 before them outnumber its pairs 13 10, its last line end is such a 10 and it
// holds no 26; every other file is a PC file.
// In both, bytes 0 are dropped, a byte 26 ends the file, and at most 255 characters are read as
// one line; the line end that follows 255 characters belongs to them, so that such a line reads
// back as it was written.
// A UTF-8 file is one whose bytes are UTF-8 with at least one character of several bytes, each
// character ASCII or the glyph of a code 128-255 (cp437.hpp); it is read as those codes before
// lines are cut, a byte-order mark at its start aside, and written back the same way, mark and
// all. Any other file is read and written as bytes, each byte a code.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/text.hpp"

namespace qp {

enum class LineEnds {
  Pc,    // 13 10 after each line, a 26 after the last
  Unix,  // 10 after each line
};

enum class Encoding {
  Cp437,  // each byte a code
  Utf8,   // each character a code: ASCII its own, the upper glyphs theirs
};

struct TextForm {
  LineEnds lineEnds = LineEnds::Pc;
  Encoding encoding = Encoding::Cp437;
  bool lastLineEnded = true;   // Unix: the file's last line had its line end
  bool endMark = false;        // Unix: the file's last byte was a 26
  bool byteOrderMark = false;  // UTF-8: a byte-order mark led the file
  bool operator==(const TextForm&) const = default;
};

struct FormChoice {
  std::optional<LineEnds> lineEnds;  // unset: as the file holds them
  std::optional<Encoding> encoding;  // unset: as the file holds it
};

// A form of the chosen line ends and encoding; what belongs only to a form given up goes with
// it.
TextForm Chosen(TextForm form, const FormChoice& choice);

class TextReader {
 public:
  // `bytes` are the first bytes of a file, or all of them; `more` says whether it holds others.
  TextReader(std::string bytes, bool more);

  // Whether no line is left: the bytes are used up, or the end mark comes next.
  bool AtEnd() const { return next_ == readable_.size(); }
  // The next line; a read at the end fails with InputPastEnd.
  Text NextLine();
  // Whether the lines read so far are all the file holds: they reach its end, none was cut into
  // pieces, and behind an end mark stand only further marks or bytes 0 (padding, as CP/M left
  // it). Bytes 0 dropped and lines ended by 10 alone lose nothing.
  bool TookAll() const { return AtEnd() && !cut_ && !holdsMore_; }
  // The form the file holds its text in.
  const TextForm& Form() const { return form_; }

 private:
  int Peek() const;
  // How many of the codes ahead, at most `limit`, are plain characters of a line: none of the
  // line end, the other line-end code of a PC file, and 0.
  std::size_t PlainRun(std::size_t limit) const;

  std::string readable_;    // the codes before the first end mark
  bool holdsMore_ = false;  // content stands behind the end mark or beyond the bytes
  TextForm form_;           // how the file holds them
  std::size_t next_ = 0;    // the next unread code of readable_, 0 to its size
  bool cut_ = false;        // a line longer than 255 characters was read in pieces
};

class TextWriter {
 public:
  explicit TextWriter(const TextForm& form = {}) : form_(form) {}

  // Appends the line's bytes to `bytes`; a Unix line's line end waits for the next line or the
  // end.
  void AppendLine(std::string& bytes, std::string_view line);
  // Appends what ends the file.
  void AppendEnd(std::string& bytes);

 private:
  void Begin(std::string& bytes);

  TextForm form_;
  bool begun_ = false;          // the byte-order mark, if the form has one, is written
  bool lineEndOwed_ = false;    // a Unix line is written, its line end not yet
  bool lastLineEmpty_ = false;  // the last line written is empty
};

}  // namespace qp
