#include "terminal/key_decoder.hpp"

#include <cwchar>

#include "base/cp437.hpp"
#include "terminal/terminfo.hpp"

namespace qp {
namespace {

// The keys the editor knows, by the terminfo names of what they send.
struct KeyCapability {
  const char* name;
  std::uint8_t scanCode;  // 0 for a key with a character code
  char code;
};
constexpr KeyCapability KeyCapabilities[] = {
    {"kcuu1", scan::Up, 0},    {"kcud1", scan::Down, 0},    {"kcub1", scan::Left, 0},
    {"kcuf1", scan::Right, 0}, {"khome", scan::Home, 0},    {"ka1", scan::Home, 0},
    {"kend", scan::End, 0},    {"kc1", scan::End, 0},       {"kpp", scan::PgUp, 0},
    {"ka3", scan::PgUp, 0},    {"knp", scan::PgDn, 0},      {"kc3", scan::PgDn, 0},
    {"kich1", scan::Ins, 0},   {"kdch1", scan::Del, 0},     {"kEND5", scan::CtrlEnd, 0},
    {"kf1", scan::F1, 0},      {"kf2", scan::F1 + 1, 0},    {"kf3", scan::F1 + 2, 0},
    {"kf4", scan::F1 + 3, 0},  {"kf5", scan::F1 + 4, 0},    {"kf6", scan::F1 + 5, 0},
    {"kf7", scan::F1 + 6, 0},  {"kf8", scan::F1 + 7, 0},    {"kf9", scan::F1 + 8, 0},
    {"kf10", scan::F1 + 9, 0}, {"kbs", 0, code::Backspace}, {"kent", 0, code::Enter},
};

// The introducers of the two kinds of escape sequence that keys send (ECMA-48): a control
// sequence, and a single shift to the third character set.
constexpr std::string_view ControlSequence = "\033[";
constexpr std::string_view SingleShift = "\033O";

// Cursor keys send a single shift in the application mode that the entry's keypad sequence
// asks for, and a control sequence with the same final byte where the terminal stays in (or
// falls back to) its normal mode.
std::string NormalModeTwin(std::string_view sequence) {
  if (sequence.size() != SingleShift.size() + 1) return "";
  if (sequence.starts_with(SingleShift)) return std::string(ControlSequence) + sequence.back();
  if (sequence.starts_with(ControlSequence)) return std::string(SingleShift) + sequence.back();
  return "";
}

Key KeyOf(const KeyCapability& capability) {
  return capability.scanCode != 0 ? ExtendedKey(capability.scanCode) : Key(1, capability.code);
}

bool Within(std::uint8_t byte, std::uint8_t low, std::uint8_t high) {
  return byte >= low && byte <= high;
}

// How a text that begins with Esc reads as an escape sequence of ECMA-48's syntax: a control
// sequence (parameter bytes, intermediate bytes, a final byte) or a single shift and one
// final byte.
enum class Syntax { Complete, Incomplete, None };
struct Form {
  Syntax syntax;
  std::size_t length;  // of a complete sequence
};
Form EscapeForm(std::string_view bytes) {
  if (bytes.size() < 2) return {Syntax::Incomplete, 0};
  std::size_t at = 2;
  if (bytes.starts_with(ControlSequence)) {
    while (at < bytes.size() && Within(CodeOf(bytes[at]), 0x30, 0x3F))
      ++at;
    while (at < bytes.size() && Within(CodeOf(bytes[at]), 0x20, 0x2F))
      ++at;
  } else if (!bytes.starts_with(SingleShift)) {
    return {Syntax::None, 0};
  }
  if (at == bytes.size()) return {Syntax::Incomplete, 0};
  if (Within(CodeOf(bytes[at]), 0x40, 0x7E)) return {Syntax::Complete, at + 1};
  return {Syntax::None, 0};
}

}  // namespace

void KeyDecoder::Learn(std::string_view sequence, const Key& key) {
  if (sequence.size() < 2 || sequence[0] != code::Esc) return;
  for (const auto& [known, _] : sequences_)
    if (known == sequence) return;
  sequences_.emplace_back(sequence, key);
}

void KeyDecoder::Take(std::string_view bytes) {
  pending_.erase(0, head_);
  head_ = 0;
  pending_ += bytes;
}

bool KeyDecoder::StartsWithEscape() const {
  return head_ < pending_.size() && pending_[head_] == code::Esc;
}

Key KeyDecoder::Next(bool escapeWaitOver) {
  while (head_ < pending_.size()) {
    const std::string_view bytes = std::string_view(pending_).substr(head_);
    Piece piece =
        bytes[0] == code::Esc ? EscapePiece(bytes, escapeWaitOver) : CharacterPiece(bytes);
    if (piece.length == 0) return {};
    head_ += piece.length;
    if (!piece.key.empty()) return piece.key;
  }
  return {};
}

KeyDecoder::Piece KeyDecoder::EscapePiece(std::string_view bytes, bool escapeWaitOver) {
  const Piece alone{1, Key(1, code::Esc)};
  std::size_t matched = 0;
  Key key;
  bool longerMayCome = false;
  for (const auto& [sequence, sequenceKey] : sequences_) {
    if (bytes.starts_with(sequence) && sequence.size() > matched) {
      matched = sequence.size();
      key = sequenceKey;
    }
    longerMayCome =
        longerMayCome || (sequence.size() > bytes.size() && sequence.starts_with(bytes));
  }
  if (longerMayCome && !escapeWaitOver) return {0, {}};
  if (matched > 0) return {matched, key};

  const Form form = EscapeForm(bytes);
  if (form.syntax == Syntax::Complete) {
    if (teacher_) {
      const Teacher teacher = std::exchange(teacher_, nullptr);
      teacher(*this);
      return EscapePiece(bytes, escapeWaitOver);
    }
    return {form.length, {}};
  }
  if (form.syntax == Syntax::Incomplete && !escapeWaitOver) return {0, {}};
  return alone;
}

KeyDecoder::Piece KeyDecoder::CharacterPiece(std::string_view bytes) {
  const std::uint8_t lead = CodeOf(bytes[0]);
  // Terminals disagree on what Backspace and Enter send; the editor knows one code for each.
  if (lead == 8 || lead == 127) return {1, Key(1, code::Backspace)};
  if (lead == '\n' || lead == '\r') return {1, Key(1, code::Enter)};
  // Code 0 alone would read as the start of an extended key.
  if (lead == 0) return {1, {}};
  // ASCII is itself in every character set a terminal works in.
  if (lead < 128) return {1, Key(1, bytes[0])};
  std::mbstate_t state{};
  wchar_t character = 0;
  const std::size_t length = std::mbrtowc(&character, bytes.data(), bytes.size(), &state);
  if (length == static_cast<std::size_t>(-2)) return {0, {}};
  if (length == static_cast<std::size_t>(-1) || length == 0) return {1, {}};
  // The glyphs of the control codes map back to those codes, but a typed glyph is text, never
  // a control key, so only the upper half of the set is taken.
  if (const auto code = CodeOfUnicode(static_cast<char32_t>(character)); code && *code >= 128)
    return {length, Key(1, CharOf(*code))};
  return {length, {}};
}

void LearnKeys(KeyDecoder& decoder, const TerminfoEntry& entry) {
  for (const KeyCapability& capability : KeyCapabilities)
    decoder.Learn(entry.KeySequence(capability.name), KeyOf(capability));
  for (const KeyCapability& capability : KeyCapabilities)
    decoder.Learn(NormalModeTwin(entry.KeySequence(capability.name)), KeyOf(capability));
}

}  // namespace qp
