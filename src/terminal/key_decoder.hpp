// The bytes a terminal sends, as keys in PC form (keys.hpp).
//
//   KeyDecoder        takes bytes as they arrive and gives back one key at a time
//     Learn           the sequence of a key; the first key learnt for a sequence keeps it
//     LearnOnDemand   what to learn the first time a sequence arrives that no key has
//     Take, Next      bytes in, keys out
//     StartsWithEscape  whether the bytes waiting begin with Esc, which may start a sequence
//   LearnKeys         teaches a decoder the keys of a terminfo entry
//
// Bytes that make no key are passed over: a sequence of escape syntax that no key has, a
// character without a code, a byte that is no character of the locale's set. The start of a
// character split across reads waits for its rest; Esc and the start of a sequence wait until
// the caller says that the wait for the rest is over, and then Esc is a key of its own.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/keys.hpp"

namespace qp {

class TerminfoEntry;

class KeyDecoder {
 public:
  using Teacher = std::function<void(KeyDecoder&)>;

  // Only sequences that begin with Esc are learnt: single bytes have the rules of Next.
  void Learn(std::string_view sequence, const Key& key);
  void LearnOnDemand(Teacher teacher) { teacher_ = std::move(teacher); }

  void Take(std::string_view bytes);
  // The next key of the bytes taken, or an empty key when they make none (yet). Codes 8 and
  // 127 are Backspace, 10 and 13 Enter, 0 no key; other bytes and characters are their codes.
  Key Next(bool escapeWaitOver);
  bool StartsWithEscape() const;

 private:
  struct Piece {
    std::size_t length;  // bytes of the piece, 0 while it must wait for more
    Key key;             // empty for a piece that is no key
  };
  Piece EscapePiece(std::string_view bytes, bool escapeWaitOver);
  static Piece CharacterPiece(std::string_view bytes);

  std::vector<std::pair<std::string, Key>> sequences_;  // learnt, each beginning with Esc
  Teacher teacher_;      // called once, at the first unknown sequence, then dropped
  std::string pending_;  // bytes taken; those before head_ are decoded
  std::size_t head_ = 0;
};

void LearnKeys(KeyDecoder& decoder, const TerminfoEntry& entry);

}  // namespace qp
