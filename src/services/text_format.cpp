#include "services/text_format.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/failure.hpp"

namespace qp {
namespace {

constexpr char LineEndCode = 13;
constexpr char LineFeedCode = 10;
constexpr char EndOfFileCode = 26;
constexpr std::string_view FileLineEnd = "\r\n";

}  // namespace

TextReader::TextReader(std::string bytes, bool more) : readable_(std::move(bytes)) {
  const std::size_t mark = std::min(readable_.find(EndOfFileCode), readable_.size());
  // An end mark may be followed by more of them, or by bytes 0: padding, as CP/M left it.
  holdsMore_ =
      more || std::any_of(readable_.begin() + static_cast<std::ptrdiff_t>(mark), readable_.end(),
                          [](char c) { return c != EndOfFileCode && c != '\0'; });
  readable_.resize(mark);
  lineFeedEnds_ = readable_.find(LineEndCode) == std::string::npos;
}

int TextReader::Peek() const {
  return next_ < readable_.size() ? CodeOf(readable_[next_]) : -1;
}

std::size_t TextReader::PlainRun(std::size_t limit) const {
  // Each code looked for on its own, which the library does many bytes at a time; the line end
  // first, so that the others are looked for within the line.
  const char* from = readable_.data() + next_;
  std::size_t run = std::min(limit, readable_.size() - next_);
  const char lineEnd = lineFeedEnds_ ? LineFeedCode : LineEndCode;
  const char other = lineFeedEnds_ ? LineEndCode : LineFeedCode;
  for (const char code : {lineEnd, other, '\0'})
    if (const void* found = std::memchr(from, code, run))
      run = static_cast<std::size_t>(static_cast<const char*>(found) - from);
  return run;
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
