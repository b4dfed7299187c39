// ReadField typed any keys: the answers that are refused are asked again, the last, empty
// answer always ends the question, and the field is never longer than a typed line.
#include <cstdint>
#include <string_view>

#include "console/line_input.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qp;
  ScriptedKeys keys;
  fuzz::AddKeys(keys, fuzz::BytesOf(data, size));
  keys.Add({"\r\r"});
  Console console(keys);
  try {
    const Text field = ReadField(console, "F");
    fuzz::Require(field.size() <= MaxLineInput, "a field is part of one typed line");
  } catch (const BreakKey&) {
  }
  fuzz::RequireSoundScreen(console.screen);
  return 0;
}
