#include "console/text_format.hpp"

#include <algorithm>
#include <utility>

#include "console/failure.hpp"

namespace qp {
namespace {

constexpr char LineEndCode = 13;
constexpr char LineFeedCode = 10;
constexpr char EndOfFileCode = 26;
constexpr std::string_view FileLineEnd = "\r\n";
// The codes a line's reading looks at one by one.
constexpr std::string_view LineCodes("\n\r\0", 3);
// What may follow an end mark without being content.
constexpr std::string_view EndPadding("\x1a\0", 2);

}  // namespace

TextReader::TextReader(std::string bytes, bool more) : readable_(std::move(bytes)) {
  const std::size_t mark = readable_.find(EndOfFileCode);
  holdsMore_ = more || (mark != std::string::npos &&
                        readable_.find_first_not_of(EndPadding, mark) != std::string::npos);
  if (mark != std::string::npos) readable_.resize(mark);
  lineFeedEnds_ = readable_.find(LineEndCode) == std::string::npos;
}

int TextReader::Peek() const {
  return next_ < readable_.size() ? CodeOf(readable_[next_]) : -1;
}

std::size_t TextReader::PlainRun(std::size_t limit) const {
  const std::string_view ahead = std::string_view(readable_).substr(next_, limit);
  return std::min(ahead.find_first_of(LineCodes), ahead.size());
}

Text TextReader::NextLine() {
  if (AtEnd()) Fail(ErrorCode::InputPastEnd);
  const char lineEnd = lineFeedEnds_ ? LineFeedCode : LineEndCode;
  Text line;
  while (line.size() < MaxLineInput && !AtEnd()) {
    // Plain characters go over in one piece; only the codes the rules name are looked at alone.
    if (const std::size_t run = PlainRun(MaxLineInput - line.size()); run > 0) {
      line.append(readable_, next_, run);
      next_ += run;
      continue;
    }
    const char c = readable_[next_++];
    if (c == lineEnd) {
      if (!lineFeedEnds_ && Peek() == LineFeedCode) ++next_;
      break;
    }
    if (c == '\0') continue;
    line += c;
    if (c == LineFeedCode && !lineFeedEnds_ && line.size() < MaxLineInput && Peek() == LineEndCode)
      line += readable_[next_++];
  }
  if (line.size() == MaxLineInput) {
    // A full line: the line end right behind it, bytes 0 aside, is its own, and anything else
    // there is the rest of a longer line.
    while (Peek() == 0)
      ++next_;
    if (Peek() == lineEnd) {
      ++next_;
      if (!lineFeedEnds_ && Peek() == LineFeedCode) ++next_;
    } else if (!AtEnd()) {
      cut_ = true;
    }
  }
  // A line read in pieces may have room to spare, and a whole text of them twice its size.
  line.shrink_to_fit();
  return line;
}

void AppendLineBytes(std::string& bytes, std::string_view line) {
  bytes.append(line);
  bytes.append(FileLineEnd);
}

void AppendEndBytes(std::string& bytes) {
  bytes += EndOfFileCode;
}

}  // namespace qp
