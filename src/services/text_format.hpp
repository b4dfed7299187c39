// The text file format, apart from any file: the bytes of a file into lines, and lines into the
// bytes of a file.
//
//   TextReader       the lines of a file's bytes, one at a time, and whether they took it all
//   AppendLineBytes  a line as a file holds it: its characters and the line end
//   AppendEndBytes   the end of a written file: one byte 26
//
// A line ends at 13, and a 10 directly after it belongs to the line end; any other 10 stays in
// the line, with a 13 right after it. Bytes 0 are dropped, a byte 26 ends the file, and at most
// 255 characters are read as one line; the line end that follows 255 characters belongs to
// them, so that such a line reads back as it was written. Bytes without any 13 before their end
// come from a system that ends lines with 10 alone and are read that way.
// Written lines end in 13 10, whatever their length, and one 26 follows the last line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/text.hpp"

namespace qp {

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

 private:
  int Peek() const;
  // How many of the bytes ahead, at most `limit`, are plain characters of a line: none of line
  // feed, carriage return and 0.
  std::size_t PlainRun(std::size_t limit) const;

  std::string readable_;       // the bytes before the first end mark
  bool holdsMore_ = false;     // content stands behind the end mark or beyond the bytes
  bool lineFeedEnds_ = false;  // the readable bytes hold no 13: lines end at 10
  std::size_t next_ = 0;       // the next unread byte of readable_, 0 to its size
  bool cut_ = false;           // a line longer than 255 characters was read in pieces
};

void AppendLineBytes(std::string& bytes, std::string_view line);
void AppendEndBytes(std::string& bytes);

}  // namespace qp
