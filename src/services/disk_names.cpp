/*
 * Shows names on disk in CP437, makes 8.3 names for them, and finds the file again from a
 * shortened name typed back. ShortNames first sets aside the names that are already 8.3, then
 * numbers the others around them. Nothing is stored between calls: FileOfShortName works the
 * numbers out afresh, so it needs the same names in the same order as the listing had.
 */
#include "services/disk_names.hpp"

#include <algorithm>
#include <set>

#include "base/cp437.hpp"

namespace qp {
namespace {

constexpr std::size_t ShortNameLength = 8;
constexpr std::size_t ShortExtensionLength = 3;
constexpr char ExtensionDot = '.';
constexpr char ShortenedMark = '~';
constexpr char NameStandIn = '?';
// Besides letters, digits and the codes from 128 up.
constexpr std::string_view ShortNameMarks = "!#$%&'()-@^_`{}~";

bool IsAllowedInShortName(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         CodeOf(c) >= 128 || ShortNameMarks.find(c) != std::string_view::npos;
}

char UpperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// A name split at its last dot; a dot that begins the name begins no extension.
struct NameParts {
  Text name;
  Text extension;
  bool dotted = false;  // an extension dot is there, even with nothing behind it
};

// "a.tar.gz" gives "a.tar" and "gz", ".profile" stays whole as the name, and "README." has an
// empty extension but is dotted.
NameParts PartsOf(const Text& name) {
  const std::size_t dot = name.rfind(ExtensionDot);
  if (dot == Text::npos || dot == 0) return {name, {}, false};
  return {name.substr(0, dot), name.substr(dot + 1), true};
}

// "README." fails because its dot has no extension behind it, and "a.tar.gz" because the dot left
// in its name part is not an allowed character.
bool IsShortName(const Text& name) {
  const NameParts parts = PartsOf(name);
  return !parts.name.empty() && parts.name.size() <= ShortNameLength &&
         parts.extension.size() <= ShortExtensionLength &&
         parts.dotted == !parts.extension.empty() &&
         std::all_of(parts.name.begin(), parts.name.end(), IsAllowedInShortName) &&
         std::all_of(parts.extension.begin(), parts.extension.end(), IsAllowedInShortName);
}

// The characters of a part that a short name allows, upper-cased, the others left out.
Text ShortPart(const Text& part) {
  Text kept;
  for (char c : part)
    if (IsAllowedInShortName(c)) kept += UpperCase(c);
  return kept;
}

// The shortened name of a name that is not 8.3: the lowest number not yet taken, which it
// then takes.
Text Shortened(const Text& name, std::set<Text>& taken) {
  const NameParts parts = PartsOf(name);
  const Text base = ShortPart(parts.name);
  Text extension = ShortPart(parts.extension).substr(0, ShortExtensionLength);
  if (!extension.empty()) extension.insert(0, 1, ExtensionDot);
  for (unsigned number = 1;; ++number) {
    const Text tail = ShortenedMark + std::to_string(number);
    // "~10" leaves room for five characters of the base, "~1" for six. The min keeps the
    // subtraction from wrapping below zero.
    Text candidate = base.substr(0, ShortNameLength - std::min(tail.size(), ShortNameLength));
    candidate += tail + extension;
    // The insertion both tests the candidate and claims it, so a later name cannot get it too.
    if (taken.insert(candidate).second) return candidate;
  }
}

}  // namespace

// Names of different lengths are never equal, as both ends are given.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

Text UpperCased(Text name) {
  std::transform(name.begin(), name.end(), name.begin(), UpperCase);
  return name;
}

bool IsNameControl(char c) {
  return CodeOf(c) < 32 || CodeOf(c) == 127;
}

Text ShownName(std::string name) {
  // Done while the name is still UTF-8: the bytes of a multi-byte character are all 128 or more,
  // so none is mistaken for a control code.
  std::replace_if(name.begin(), name.end(), IsNameControl, NameStandIn);
  return Cp437Of(name);
}

std::vector<Text> ShortNames(const std::vector<std::string>& names) {
  std::vector<Text> shown;
  std::set<Text> taken;  // upper-cased, as FAT compares short names
  // All 8.3 names must be in the set before any name is shortened: with "averylong.txt" listed
  // before "AVERYL~1.TXT", the first becomes AVERYL~2.TXT.
  for (const std::string& name : names) {
    shown.push_back(ShownName(name));
    if (IsShortName(shown.back())) taken.insert(UpperCased(shown.back()));
  }
  std::vector<Text> shortNames;
  for (const Text& name : shown)
    shortNames.push_back(IsShortName(name) ? name : Shortened(name, taken));
  return shortNames;
}

Text DirectoryEntry(std::string_view shortName) {
  NameParts parts = PartsOf(Text(shortName));
  parts.name.resize(ShortNameLength, ' ');
  parts.extension.resize(ShortExtensionLength, ' ');
  return parts.name + (parts.dotted ? ExtensionDot : ' ') + parts.extension;
}

std::optional<std::string> FileOfShortName(std::string_view typed,
                                           const std::vector<std::string>& names) {
  if (typed.find(ShortenedMark) == std::string_view::npos) return std::nullopt;
  Text key(typed);
  // A listing pads the name part, so "AB~1    .TXT" copied from it must match AB~1.TXT.
  std::erase(key, ' ');
  const std::vector<Text> shortNames = ShortNames(names);
  for (std::size_t n = 0; n < names.size(); ++n)
    if (SameIgnoringCase(shortNames[n], key)) return names[n];
  return std::nullopt;
}

}  // namespace qp
