/*
 * Turns scripted texts into a queue of keys, which polling empties from the front.
 */
#include "console/scripted_keys.hpp"

namespace qp {

void ScriptedKeys::Add(std::initializer_list<Typed> script) {
  for (const Typed& piece : script) {
    if (piece.one) {
      keys_.push_back(piece.keys);
      continue;
    }
    // The text "ab" adds two keys, an empty text none.
    for (char c : piece.keys)
      keys_.push_back(Key(1, c));
  }
}

Key ScriptedKeys::Poll() {
  if (keys_.empty()) return {};
  Key key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void ScriptedKeys::AwaitKey(Screen&, std::chrono::milliseconds) {
  // A key that is left stays queued for Poll.
  if (keys_.empty()) throw KeysExhausted{};
}

}  // namespace qp
