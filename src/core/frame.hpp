// The common look of every screen, and the routines through which commands wait for a key,
// ask a one-key question and show lines.
//
//   RuleLine, PromptPrefix, EraseBack           the separator, the prompt mark, a backstep
//   NumberPicture, LinePicture, ContinuationPicture   the numbered display of a line
//   WaitForKey    waits for a key with a flickering marker
//   ReadKeyNow    takes a waiting key, if any
//   AskKey        completes a one-key question: " --> ", the key folded to capitals, echoed
//   AskQuestion   a one-key question behind PromptPrefix
//   AskLine       a typed line behind PromptPrefix and a prompt
//   IsExitAnswer  whether a typed answer is the X that gives up
//   ShowNumberedLine   the current line behind its number, unbroken
//   ShowCurrentLine    the current line in pieces of 72 characters
#pragma once

#include <string_view>

#include "core/editor.hpp"

namespace qp {

inline constexpr int PieceLength = 72;  // characters of a line shown on one screen row

inline const Text RuleLine(79, '\xCD');
inline const Text PromptPrefix = "      \xDD\xDB ";
inline const Text EraseBack = "\x1D \x1D";
inline const Text NumberPicture = "[###] \xDD";
inline const Text LinePicture = NumberPicture + "\\" + Text(PieceLength - 2, ' ') + "\\";
inline const Text ContinuationPicture = "      \xDD\\" + Text(PieceLength - 2, ' ') + "\\";

// Folds a lower-case letter key to its capital; every other key stays as it is.
Key FoldKey(Key key);

// Whether a line typed as an answer gives up: exactly "X" or "x", as typed.
inline bool IsExitAnswer(std::string_view answer) {
  return answer == "X" || answer == "x";
}

void WaitForKey(Editor& editor);
void ReadKeyNow(Editor& editor);
void AskKey(Editor& editor);
// PromptPrefix and a one-key question, completed by AskKey.
void AskQuestion(Editor& editor, std::string_view question);
// PromptPrefix, then a line read with ReadLine behind the prompt.
Text AskLine(Editor& editor, std::string_view prompt);
void ShowNumberedLine(Editor& editor);
void ShowCurrentLine(Editor& editor);

// Prints PromptPrefix and a message, and ends the line.
void ShowMessage(Editor& editor, std::string_view message);

}  // namespace qp
