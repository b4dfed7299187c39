// One command line of any keys at the prompt over a small text, then no more keys: the text
// stays as it was, since every command asks before it changes a line, and the state and the
// screen stay sound.
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_support.hpp"
#include "support/text_lines.hpp"

namespace qp::fuzz {
namespace {

const std::vector<Text> SmallText = {
    "10 PRINT \"HELLO\"", "", "20 GOTO 10", Text(200, 'x'), "\x01\xDB\xFF end",
};

void RunCommandLine(std::string_view bytes) {
  Session session;
  Editor& editor = session.editor;
  for (const Text& line : SmallText)
    editor.TextBuffer[++editor.LineCount] = line;
  editor.CurrentLine = 1;
  AddLine(session.keys, bytes);
  session.Play(Continuation::PromptEntry);

  RequireSound(editor);
  Require(test::LinesOf(editor) == SmallText, "a command line alone changes no line");
}

}  // namespace
}  // namespace qp::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qp::fuzz::RunCommandLine(qp::fuzz::BytesOf(data, size));
  return 0;
}
