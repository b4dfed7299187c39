// The common look of every screen, and the routines through which commands wait for a key,
// ask a question and show lines.
//
//   RuleLine, PromptPrefix, EraseBack           the separator, the prompt mark, a backstep
//   NumberPicture, LinePicture, ContinuationPicture   the numbered display of a line
//   PieceLength   characters of a line shown on one row
//   FoldKey       a lower-case letter key as its capital
//   FlickerUntilKey  waits for a key, a marker flickering at the cursor meanwhile
//   EraseLastCell    blanks the cell left of the cursor and stays on it
//   WaitForKey    waits for a key with the flickering marker under the bars
//   ReadKeyNow    takes a waiting key, if any
//   AskKey        completes a one-key question: " --> ", the key folded to capitals, echoed
//   PromptItem, PromptItems, Column   the texts, numbers and columns of a row behind PromptPrefix
//   ShowMessage   PromptPrefix and items, and the line's end
//   AskQuestion   PromptPrefix and items, completed by AskKey
//   AskLine, AskNumber, AskField   PromptPrefix and items, then a typed line, number or field
//   IsExitAnswer  whether a typed answer is the X that gives up
//   ShowNumberedLine   the current line behind its number, unbroken
//   LineShows          ShowNumberedLine after each of a long replacement's changes, put off
//   ShowCurrentLine    the current line in pieces of 72 characters
//
// The routines that ask give the answer and leave it in LastKey, as the editor's state has it.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <variant>

#include "core/editor.hpp"

namespace qp {

inline constexpr int PieceLength = 72;  // characters of a line shown on one screen row

inline const Text RuleLine(79, '\xCD');
inline const Text PromptPrefix = "      \xDD\xDB ";
inline const Text EraseBack = "\x1D \x1D";
inline const Text NumberPicture = "[###] \xDD";
inline const Text LinePicture = NumberPicture + "\\" + Text(PieceLength - 2, ' ') + "\\";
inline const Text ContinuationPicture = "      \xDD\\" + Text(PieceLength - 2, ' ') + "\\";

// The column a prompt's next item is tabbed to (TabTo).
struct Column {
  int number;  // 1-80; further columns wrap as TabTo has it
};
// One item of a row behind PromptPrefix, printed as the print operations print it, each on its
// own, so that the FitRule sees it: a text (PrintText), a number in the NumberForm
// (PrintNumber), or a column (TabTo).
using PromptItem = std::variant<std::string_view, long, Column>;
using PromptItems = std::initializer_list<PromptItem>;

// Folds a lower-case letter key to its capital; every other key stays as it is.
Key FoldKey(Key key);

// Whether a line typed as an answer gives up: exactly "X" or "x", as typed.
inline bool IsExitAnswer(std::string_view answer) {
  return answer == "X" || answer == "x";
}

// The marker is shown for a beat and blanked for a beat until a key comes; it is gone then.
Key FlickerUntilKey(Editor& editor, std::string_view marker);
void EraseLastCell(Screen& screen);
Key WaitForKey(Editor& editor);
Key ReadKeyNow(Editor& editor);
Key AskKey(Editor& editor);

void ShowMessage(Editor& editor, PromptItems items);
Key AskQuestion(Editor& editor, PromptItems question);
// The typed answers are read with an empty prompt: the items are the question, so a number
// or field asked again shows "? " alone.
Text AskLine(Editor& editor, PromptItems items);
std::int16_t AskNumber(Editor& editor, PromptItems items);
Text AskField(Editor& editor, PromptItems items);

void ShowNumberedLine(Editor& editor);

// The current line shown with ShowNumberedLine after each replacement in it, while the line is
// being made anew: as it is then, the text made so far and the rest of the old line, both
// plain. The shows wait until the screen is settled; those that have scrolled out of sight by
// then are only counted for the rows they pass, so that a show costs the same however long the
// line has grown. The first show begins in the first column, as every show ends; the line's
// number fits NumberPicture (1-999).
class LineShows final : public Screen::Deferred {
 public:
  // `made` grows, `rest` stays as it is until the screen is settled.
  LineShows(Editor& editor, const PlainString& made, PlainText rest)
      : editor_(editor), made_(made), rest_(rest) {}
  // The line as it is while `made` holds `madeLength` characters and the rest goes on from
  // `restFrom`.
  void Add(std::size_t madeLength, std::size_t restFrom);
  void Draw(Screen& screen) override;

 private:
  struct Show {
    std::size_t madeLength;  // of made_
    std::size_t restFrom;    // where rest_ goes on
  };
  long RowsOf(const Show& show) const;
  std::size_t Slot(long show) const { return static_cast<std::size_t>(show) % latest_.size(); }

  Editor& editor_;
  const PlainString& made_;
  PlainText rest_;
  // The latest shows, show n at n modulo the size: more than fit the text area's rows.
  std::array<Show, Screen::TextAreaRows + 1> latest_{};
  long waiting_ = 0;      // shows put off since the screen was last settled
  long waitingRows_ = 0;  // the rows they pass
};

void ShowCurrentLine(Editor& editor);

}  // namespace qp
