// The names of files on disk as the editor shows them, and as a user types them back.
//
//   IsNameControl     whether a character of a name is a control code, which no name shows
//   SameIgnoringCase  whether two names differ in the case of letters A to Z at most
//   ShownName         a name on disk as the screen shows it
//   DirectoryEntry    a name as a directory listing shows it: 12 characters, the PC's 8.3 form
//   FileOfEntry       the file that an entry typed back stands for
//
// Names on disk are UTF-8; shown names, entries and typed texts are CP437 (text.hpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.hpp"

namespace qp {

bool IsNameControl(char c);
bool SameIgnoringCase(std::string_view a, std::string_view b);

// A control character is shown as a stand-in: written to the screen it would act (ring, end
// the row, clear the screen) instead of being seen.
Text ShownName(std::string name);

// The name part padded with blanks to 8 characters, "." when there is an extension or a blank
// when there is none, the extension padded to 3; a longer part is cut short with a ~.
Text DirectoryEntry(const std::string& fileName);

// Of the names a listing shows, in its order, the first whose entry the typed text is: as shown
// or with its blanks and dots left out, in either case. Only a text holding the ~ of a shortened
// part is taken for an entry; none when no entry matches.
std::optional<std::string> FileOfEntry(std::string_view typed,
                                       const std::vector<std::string>& listedNames);

}  // namespace qp
