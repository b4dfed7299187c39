// Finding and replacing over the whole text, and the two character views of the replace menu.
//
//   FindText              the one substring search: where a text occurs, from a position on
//   FindCommand           F: every line holding a text, five at a time
//   ReplaceCommand        R: the replace menu, then the operation chosen
//   ReplaceCharacterCode  A: one character, named by its code, for another, over the text
//   ShowCodeChart         the chart of codes 32 to 255 the character replacement asks over
//   ReplaceString         S: one text for another, over the text, without overlap
//   OfferOccurrence       a replacement's question: the line, a caret under the occurrence
//   ConvertQuotedCase     C: capitals inside double quotes to small, but for word starts
//   ViewLineCodes         V: the current line's characters with their codes below
//
// Positions in a line count from 1; 0 means none. Every operation walks CurrentLine over the
// lines, up to the LineCount it found at its start, and leaves it where it stopped.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/continuation.hpp"
#include "core/editor.hpp"

namespace qp {

// The first position at or after `start` (1 upward) at which `line` holds `text`, compared
// code by code; 0 when there is none. An empty text is found at `start` on any character,
// so it matches every line but an empty one.
std::size_t FindText(std::string_view line, std::string_view text, std::size_t start);

Continuation FindCommand(Editor& editor);

Continuation ReplaceCommand(Editor& editor);
Continuation ReplaceCharacterCode(Editor& editor);
void ShowCodeChart(Editor& editor);
Continuation ReplaceString(Editor& editor);
// Shows the current line with a caret under `position`, asks `question` and clears the
// screen after the answer, which it gives.
Key OfferOccurrence(Editor& editor, std::size_t position, std::string_view question);

Continuation ConvertQuotedCase(Editor& editor);
Continuation ViewLineCodes(Editor& editor);

}  // namespace qp
