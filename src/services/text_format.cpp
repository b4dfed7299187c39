#include "services/text_format.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/cp437.hpp"
#include "base/failure.hpp"

namespace qp {
namespace {

constexpr char LineEndCode = 13;
constexpr char LineFeedCode = 10;
constexpr char EndOfFileCode = 26;
constexpr std::string_view PcLineEnd = "\r\n";
// The codes a line's reading looks at one by one, its line end first.
constexpr std::string_view PcSpecialCodes{"\r\n\0", 3};
constexpr std::string_view UnixSpecialCodes{"\n\0", 2};
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// The line ends of a file whose text before the first end mark is `readable`.
LineEnds LineEndsOf(std::string_view readable, bool holdsEndMark) {
  if (readable.find(LineEndCode) == std::string_view::npos) return LineEnds::Unix;
  // A BASIC program's lines may hold more 10s than it has lines: its last line end, 13 10,
  // still shows it for a PC file.
  const std::size_t last = readable.find_last_of(PcLineEnd);
  if (holdsEndMark || readable[last] != LineFeedCode ||
      (last > 0 && readable[last - 1] == LineEndCode))
    return LineEnds::Pc;
  std::size_t pairs = 0;
  std::size_t alone = 0;
  for (std::size_t at = readable.find(LineFeedCode); at != std::string_view::npos;
       at = readable.find(LineFeedCode, at + 1))
    ++(at > 0 && readable[at - 1] == LineEndCode ? pairs : alone);
  return alone > pairs ? LineEnds::Unix : LineEnds::Pc;
}

// The codes of the text of a UTF-8 file, its byte-order mark aside; nothing for a file whose
// bytes are its codes.
std::optional<Text> Utf8TextCodes(std::string_view readable) {
  const bool withMark = readable.starts_with(ByteOrderMark);
  if (withMark) readable.remove_prefix(ByteOrderMark.size());
  // Plain ASCII reads the same either way, and is read as bytes.
  if (!withMark &&
      std::all_of(readable.begin(), readable.end(), [](char c) { return CodeOf(c) < 0x80; }))
    return std::nullopt;
  return CodesOfUtf8Text(readable);
}

}  // namespace

TextForm Chosen(TextForm form, const FormChoice& choice) {
  if (choice.lineEnds && *choice.lineEnds != form.lineEnds) {
    form.lineEnds = *choice.lineEnds;
    form.lastLineEnded = true;
    form.endMark = false;
  }
  if (choice.encoding && *choice.encoding != form.encoding) {
    form.encoding = *choice.encoding;
    form.byteOrderMark = false;
  }
  return form;
}

TextReader::TextReader(std::string bytes, bool more) : readable_(std::move(bytes)) {
  const std::size_t mark = std::min(readable_.find(EndOfFileCode), readable_.size());
  // An end mark may be followed by more of them, or by bytes 0: padding, as CP/M left it.
  holdsMore_ =
      more || std::any_of(readable_.begin() + static_cast<std::ptrdiff_t>(mark), readable_.end(),
                          [](char c) { return c != EndOfFileCode && c != '\0'; });
  const bool holdsEndMark = mark < readable_.size();
  const bool endsInMark = holdsEndMark && !more && readable_.back() == EndOfFileCode;
  readable_.resize(mark);

  if (std::optional<Text> codes = Utf8TextCodes(readable_)) {
    form_.encoding = Encoding::Utf8;
    form_.byteOrderMark = readable_.starts_with(ByteOrderMark);
    readable_ = std::move(*codes);
  }
  form_.lineEnds = LineEndsOf(readable_, holdsEndMark);
  if (form_.lineEnds == LineEnds::Unix) {
    form_.lastLineEnded = readable_.empty() || readable_.back() == LineFeedCode;
    form_.endMark = endsInMark;
  }
}

int TextReader::Peek() const {
  return next_ < readable_.size() ? CodeOf(readable_[next_]) : -1;
}

std::size_t TextReader::PlainRun(std::size_t limit) const {
  // Each code looked for on its own, which the library does many bytes at a time; the line end
  // first, so that the others are looked for within the line. In a Unix file 13 is plain.
  const char* from = readable_.data() + next_;
  std::size_t run = std::min(limit, readable_.size() - next_);
  for (const char code : form_.lineEnds == LineEnds::Pc ? PcSpecialCodes : UnixSpecialCodes)
    if (const void* found = std::memchr(from, code, run))
      run = static_cast<std::size_t>(static_cast<const char*>(found) - from);
  return run;
}

Text TextReader::NextLine() {
  if (AtEnd()) Fail(ErrorCode::InputPastEnd);
  const bool pc = form_.lineEnds == LineEnds::Pc;
  const char lineEnd = pc ? LineEndCode : LineFeedCode;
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
      if (pc && Peek() == LineFeedCode) ++next_;
      break;
    }
    if (c == '\0') continue;
    line += c;
    if (c == LineFeedCode && pc && line.size() < MaxLineInput && Peek() == LineEndCode)
      line += readable_[next_++];
  }
  if (line.size() == MaxLineInput) {
    // A full line: the line end right behind it, bytes 0 aside, is its own, and anything else
    // there is the rest of a longer line.
    while (Peek() == 0)
      ++next_;
    if (Peek() == lineEnd) {
      ++next_;
      if (pc && Peek() == LineFeedCode) ++next_;
    } else if (!AtEnd()) {
      cut_ = true;
    }
  }
  // A line read in pieces may have room to spare, and a whole text of them twice its size.
  line.shrink_to_fit();
  return line;
}

void TextWriter::Begin(std::string& bytes) {
  if (std::exchange(begun_, true)) return;
  if (form_.byteOrderMark) bytes.append(ByteOrderMark);
}

void TextWriter::AppendLine(std::string& bytes, std::string_view line) {
  Begin(bytes);
  if (std::exchange(lineEndOwed_, false)) bytes += LineFeedCode;
  if (form_.encoding == Encoding::Utf8)
    bytes.append(Utf8TextOfCodes(line));
  else
    bytes.append(line);
  if (form_.lineEnds == LineEnds::Pc) {
    bytes.append(PcLineEnd);
  } else {
    lineEndOwed_ = true;
    lastLineEmpty_ = line.empty();
  }
}

void TextWriter::AppendEnd(std::string& bytes) {
  Begin(bytes);
  if (form_.lineEnds == LineEnds::Pc) {
    bytes += EndOfFileCode;
    return;
  }
  // An empty last line without its line end would be no line at all when read back.
  if (lineEndOwed_ && (form_.lastLineEnded || lastLineEmpty_)) bytes += LineFeedCode;
  lineEndOwed_ = false;
  if (form_.endMark) bytes += EndOfFileCode;
}

}  // namespace qp
