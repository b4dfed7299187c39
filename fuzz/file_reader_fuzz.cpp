// The file line reader on any bytes: every line within 255 characters, no byte 0, nothing
// from a byte 26 on, only the file's own bytes in their order, and an end that comes.
#include <cstdint>
#include <string_view>

#include "console/failure.hpp"
#include "fuzz_support.hpp"

namespace qp::fuzz {
namespace {

constexpr char EndOfFileMark = 26;
constexpr std::string_view FileName = "INPUT.TXT";

void ReadAll(std::string_view bytes) {
  static const test::TemporaryDirectory drive;
  drive.Write(std::string(FileName), bytes);
  FileSystem files(drive.path(), drive.path());
  files.OpenForInput(FileName);

  const std::string_view readable = bytes.substr(0, bytes.find(EndOfFileMark));
  std::size_t lines = 0;
  std::size_t matched = 0;  // bytes of `readable` accounted for by the lines so far
  while (!files.AtEndOfFile()) {
    Require(++lines <= readable.size(), "every line takes at least one byte of the file");
    const Text line = files.ReadTextLine();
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
    files.ReadTextLine();
    Require(false, "a read at the end of the file fails");
  } catch (const Failure& failure) {
    Require(failure.code == ErrorCode::InputPastEnd, "a read at the end fails with 62");
  }
  files.CloseAllFiles();
}

}  // namespace
}  // namespace qp::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qp::fuzz::ReadAll(qp::fuzz::BytesOf(data, size));
  return 0;
}
