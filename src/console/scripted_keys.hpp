// A key source that plays a script, for tests. When the program waits for a key after the
// script is used up, it throws KeysExhausted, so a test ends where the program would wait.
#pragma once

#include <deque>
#include <initializer_list>
#include <utility>

#include "console/keys.hpp"

namespace qp {

struct KeysExhausted {};

class ScriptedKeys final : public KeySource {
 public:
  // A piece of script: a text typed as one key per character, or one key such as Up.
  struct Typed {
    Typed(const char* text) : keys(text) {}      // NOLINT: a script reads as plain texts
    Typed(Text text) : keys(std::move(text)) {}  // NOLINT
    Text keys;
    bool one = false;  // the whole text is one key
  };

  ScriptedKeys() = default;
  ScriptedKeys(std::initializer_list<Typed> script) { Add(script); }

  void Add(std::initializer_list<Typed> script);
  void AddKey(const Key& key) { keys_.push_back(key); }
  bool Empty() const { return keys_.empty(); }
  std::size_t Left() const { return keys_.size(); }

  Key Poll() override;
  void AwaitKey(Screen& screen, std::chrono::milliseconds patience) override;
  void Pause(Screen&, std::chrono::milliseconds) override {}  // tests never wait

 private:
  std::deque<Key> keys_;
};

// One key of a script, e.g. Press(ExtendedKey(scan::Up)).
inline ScriptedKeys::Typed Press(const Key& key) {
  ScriptedKeys::Typed typed(key);
  typed.one = true;
  return typed;
}

}  // namespace qp
