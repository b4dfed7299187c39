/*
 * Checks how a name typed as a directory listing shows it, cut to eight and three columns with ~
 * for the rest, is led back to a file in a given list. Only names are compared, so no disk is
 * needed, and the order of the list decides between files that are shown alike.
 */
#include "services/disk_names.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qp {
namespace {

TEST(FileOfEntry, AnEntryTypedBackStandsForTheFirstFileListedUnderIt) {
  // In the listing's order; the first two are listed alike, as averylo~.te~.
  const std::vector<std::string> listed = {"averylongname.text", "averylongnose.text",
                                           "mixed.Case",         "my.long.name.txt",
                                           "short.txt",          "thelongestname"};
  struct Case {
    std::string typed;
    std::optional<std::string> file;
  };
  // averylongname.text keeps seven letters and two, each followed by ~. The last dot splits the
  // name, so my.long.name.txt becomes my.long~.txt. Case and padding do not matter, but averyl~ is
  // cut one letter early and matches nothing.
  const Case cases[] = {
      {"averylo~.te~", "averylongname.text"},
      {"AVERYLO~.TE~", "averylongname.text"},
      {"averylo~te~", "averylongname.text"},
      {"mixed   .Ca~", "mixed.Case"},
      {"MIXED.CA~", "mixed.Case"},
      {"my.long~.txt", "my.long.name.txt"},
      {"thelong~", "thelongestname"},
      {"thelong~    ", "thelongestname"},
      {"short.txt", std::nullopt},  // not shortened: not taken for an entry
      {"shorttxt", std::nullopt},
      {"averylo~.tx~", std::nullopt},
      {"averyl~.te~", std::nullopt},
      {"~", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(FileOfEntry(c.typed, listed), c.file);
  }
  EXPECT_EQ(FileOfEntry("averylo~.te~", {}), std::nullopt);
}

}  // namespace
}  // namespace qp
