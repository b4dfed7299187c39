// The whole editor from its title screen, typed any keys, on two drives that hold a short
// letter and a full text: it ends or waits for more keys without a crash, and the text and
// the screen stay sound.
//
// P and p are not typed: the P command sends its listing to the printer of this machine.
// Slashes are not typed either, so that every name stays on the two temporary drives.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"

namespace qp::fuzz {
namespace {

constexpr std::string_view NotTyped = "Pp/\\";

std::string FullText() {
  std::string bytes;
  for (int n = 1; n <= MaxLines; ++n)
    bytes += std::to_string(n) + " FOR I=1 TO " + std::to_string(n) + "\r\n";
  return bytes + '\x1a';
}

void Type(std::string_view bytes) {
  static const std::string full = FullText();
  Session session;
  session.drives.a.Write("LETTER.TXT", "Dear reader,\r\n\r\n\tthe \"QUOTED\" text\r\n" +
                                           std::string(255, '=') + "\r\nend\x1a");
  session.drives.a.Write("FULL.TXT", full);
  session.drives.b.Write("NOTES", "one\ntwo\n");
  AddKeys(session.keys, bytes, NotTyped);
  session.Play(Continuation::StartAfresh);
  RequireSound(session.editor);
}

}  // namespace
}  // namespace qp::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qp::fuzz::Type(qp::fuzz::BytesOf(data, size));
  return 0;
}
