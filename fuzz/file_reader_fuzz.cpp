// The file line reader on any bytes: every line within 255 characters, no byte 0, nothing
// from a byte 26 on, only the file's own bytes in their order, and an end that comes.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/failure.hpp"
#include "fuzz_support.hpp"
#include "services/text_format.hpp"

namespace qp::fuzz {
namespace {

constexpr char EndOfFileMark = 26;

void ReadAll(std::string_view bytes) {
  TextReader reader{std::string(bytes), false};
  const std::string_view readable = bytes.substr(0, bytes.find(EndOfFileMark));
  std::size_t lines = 0;
  std::size_t matched = 0;  // bytes of `readable` accounted for by the lines so far
  while (!reader.AtEnd()) {
    Require(++lines <= readable.size(), "every line takes at least one byte of the file");
    const Text line = reader.NextLine();
    Require(line.size() <= MaxLineInput, "a line holds at most 255 characters");
    Require(line.find('\0') == Text::npos, "bytes 0 are dropped");
    for (char c : line) {
      matched = readable.find(c, matched);
      Require(matched != std::string_view::npos,
              "a line holds the file's bytes before its end mark, in their order");
      ++matched;
    }
  }
  try {
    reader.NextLine();
    Require(false, "a read at the end of the file fails");
  } catch (const Failure& failure) {
    Require(failure.code == ErrorCode::InputPastEnd, "a read at the end fails with 62");
  }
}

}  // namespace
}  // namespace qp::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qp::fuzz::ReadAll(qp::fuzz::BytesOf(data, size));
  return 0;
}
