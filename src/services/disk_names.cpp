#include "services/disk_names.hpp"

#include <algorithm>

#include "base/cp437.hpp"

namespace qp {
namespace {

constexpr std::size_t EntryName = 8;
constexpr std::size_t EntryExtension = 3;
constexpr char ShortenedMark = '~';
constexpr char NameStandIn = '?';

// An entry as it is compared: without blanks and dots.
Text EntryKey(std::string_view entry) {
  Text key(entry);
  std::erase_if(key, [](char c) { return c == ' ' || c == '.'; });
  return key;
}

}  // namespace

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

bool IsNameControl(char c) {
  return CodeOf(c) < 32 || CodeOf(c) == 127;
}

Text ShownName(std::string name) {
  std::replace_if(name.begin(), name.end(), IsNameControl, NameStandIn);
  return Cp437Of(name);
}

Text DirectoryEntry(const std::string& fileName) {
  const Text name = ShownName(fileName);
  const std::size_t dot = name.rfind('.');
  Text base = dot == Text::npos || dot == 0 ? name : name.substr(0, dot);
  Text extension = dot == Text::npos || dot == 0 ? Text() : name.substr(dot + 1);
  if (base.size() > EntryName) base = base.substr(0, EntryName - 1) + ShortenedMark;
  if (extension.size() > EntryExtension)
    extension = extension.substr(0, EntryExtension - 1) + ShortenedMark;
  base.resize(EntryName, ' ');
  const char separator = extension.empty() ? ' ' : '.';
  extension.resize(EntryExtension, ' ');
  return base + separator + extension;
}

std::optional<std::string> FileOfEntry(std::string_view typed,
                                       const std::vector<std::string>& listedNames) {
  if (typed.find(ShortenedMark) == std::string_view::npos) return std::nullopt;
  const Text key = EntryKey(typed);
  const auto match =
      std::find_if(listedNames.begin(), listedNames.end(), [&](const std::string& name) {
        return SameIgnoringCase(EntryKey(DirectoryEntry(name)), key);
      });
  if (match == listedNames.end()) return std::nullopt;
  return *match;
}

}  // namespace qp
