// The file line reader on any bytes: every line within 255 characters, no byte 0, nothing
// from a byte 26 on, only the file's own characters in their order, and an end that comes; and
// a Unix or UTF-8 file read whole, written back in its form, is the same bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp437.hpp"
#include "base/failure.hpp"
#include "fuzz_support.hpp"
#include "services/text_format.hpp"

namespace qp::fuzz {
namespace {

constexpr char EndOfFileMark = 26;

// Whether the lines hold no more than the file's bytes as it holds them, in their order.
bool HoldsTheFilesBytesInOrder(const std::vector<Text>& lines, const TextForm& form,
                               std::string_view readable) {
  std::size_t matched = 0;  // bytes of `readable` accounted for by the lines so far
  for (const Text& line : lines) {
    const Text bytes = form.encoding == Encoding::Utf8 ? Utf8TextOfCodes(line) : line;
    for (char c : bytes) {
      matched = readable.find(c, matched);
      if (matched == std::string_view::npos) return false;
      ++matched;
    }
  }
  return true;
}

// Whether nothing of the file was dropped or changed in reading: no byte 0, a byte 26 only at
// its end, no line cut.
bool ReadWhole(const TextReader& reader, std::string_view bytes) {
  const std::size_t mark = bytes.find(EndOfFileMark);
  return reader.TookAll() && bytes.find('\0') == std::string_view::npos &&
         (mark == std::string_view::npos || mark + 1 == bytes.size());
}

void ReadAll(std::string_view bytes) {
  TextReader reader{std::string(bytes), false};
  const TextForm form = reader.Form();
  const std::string_view readable = bytes.substr(0, bytes.find(EndOfFileMark));
  std::vector<Text> lines;
  while (!reader.AtEnd()) {
    Require(lines.size() < readable.size(), "every line takes at least one byte of the file");
    lines.push_back(reader.NextLine());
    Require(lines.back().size() <= MaxLineInput, "a line holds at most 255 characters");
    Require(lines.back().find('\0') == Text::npos, "bytes 0 are dropped");
  }
  Require(HoldsTheFilesBytesInOrder(lines, form, readable),
          "the lines hold the file's characters before its end mark, in their order");
  try {
    reader.NextLine();
    Require(false, "a read at the end of the file fails");
  } catch (const Failure& failure) {
    Require(failure.code == ErrorCode::InputPastEnd, "a read at the end fails with 62");
  }

  if (form.lineEnds == LineEnds::Pc && form.encoding == Encoding::Cp437) return;
  if (!ReadWhole(reader, bytes)) return;
  TextWriter writer(form);
  std::string written;
  for (const Text& line : lines)
    writer.AppendLine(written, line);
  writer.AppendEnd(written);
  if (form.lineEnds == LineEnds::Unix)
    Require(written == bytes, "a Unix file read whole is written back as it came");
  else
    Require(TextReader(written, false).Form() == form,
            "a UTF-8 file written back is read in the same form");
}

}  // namespace
}  // namespace qp::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qp::fuzz::ReadAll(qp::fuzz::BytesOf(data, size));
  return 0;
}
