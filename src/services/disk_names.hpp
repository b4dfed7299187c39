// The names of files on disk as the editor shows them, and as a user types them back.
//
//   IsNameControl     whether a character of a name is a control code, which no name shows
//   SameIgnoringCase  whether two names differ in the case of letters A to Z at most
//   UpperCased        a name with its letters a to z upper-cased, as FAT compares names
//   ShownName         a name on disk as the screen shows it
//   ShortNames        the PC's 8.3 names of a folder's files, each unique, as FAT makes them
//   DirectoryEntry    a short name as a directory listing shows it: 12 characters
//   FileOfShortName   the file that a short name typed back stands for
//
// Names on disk are UTF-8; shown names, short names, entries and typed texts are CP437
// (text.hpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.hpp"

namespace qp {

bool IsNameControl(char c);
bool SameIgnoringCase(std::string_view a, std::string_view b);
Text UpperCased(Text name);

// A control character is shown as a stand-in: written to the screen it would act (ring, end
// the row, clear the screen) instead of being seen.
Text ShownName(std::string name);

// The short name of each of a folder's files, given in the listing's order. A name that is
// already 8.3 (a name of at most 8 characters and an extension of at most 3, all of them
// characters a short name allows) is its own short name, as it is. Any other is shortened as
// FAT shortens it: the characters of its name part that a short name allows, upper-cased, the
// others left out, as many of them as leave room for ~ and the lowest number that no name
// before it and no 8.3 name of the folder takes (AVERYL~1, AVERYL~2, ..., AVERY~10), then the
// first three such characters of its extension.
std::vector<Text> ShortNames(const std::vector<std::string>& names);

// The name part padded with blanks to 8 characters, "." when there is an extension or a blank
// when there is none, the extension padded to 3.
Text DirectoryEntry(std::string_view shortName);

// Of a folder's files, given in the listing's order, the one whose shortened name the typed
// text is, in either case and with any blanks left out; none when the text holds no ~ or no
// file's short name is the text.
std::optional<std::string> FileOfShortName(std::string_view typed,
                                           const std::vector<std::string>& names);

}  // namespace qp
