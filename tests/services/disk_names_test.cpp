#include "services/disk_names.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qp {
namespace {

// Each long name gets a number of its own, in the listing's order, past those that 8.3 names
// of the folder already take; 8.3 names stay as they are.
TEST(ShortNames, AreUniqueAndMadeAsFatMakesThem) {
  struct Case {
    std::string name;
    Text shortName;
  };
  const Case cases[] = {
      {"AVERYL~2.TEX", "AVERYL~2.TEX"},  // an 8.3 name that looks shortened
      {"README.TXT", "README.TXT"},
      {"a\x01z.bas", "AZ~1.BAS"},
      {"averylongname.text", "AVERYL~1.TEX"},
      {"averylongnose.text", "AVERYL~3.TEX"},
      {"averylongother.text", "AVERYL~4.TEX"},
      {"b", "b"},
      {"caf\xc3\xa9.txt", "caf\x82.txt"},  // é is a character of the PC, which a short name takes
      {"mixed.Case", "MIXED~1.CAS"},
      {"my file.txt", "MYFILE~1.TXT"},
      {"my.long.name.txt", "MYLONG~1.TXT"},
      {"notes.txt", "notes.txt"},
      {"t+x.c", "TX~1.C"},
      {"thelongestname", "THELON~1"},
      {"trail.", "TRAIL~1"},
      {"\xe6\x97\xa5.txt", "~1.TXT"},  // one with no code in it is left out
  };
  std::vector<std::string> names;
  for (const Case& c : cases)
    names.push_back(c.name);
  const std::vector<Text> shortNames = ShortNames(names);
  ASSERT_EQ(shortNames.size(), names.size());
  for (std::size_t n = 0; n < names.size(); ++n)
    EXPECT_EQ(shortNames[n], cases[n].shortName) << cases[n].name;
}

TEST(ShortNames, PastNineTheNameGivesRoomToTheNumber) {
  std::vector<std::string> names;
  for (int n = 0; n < 12; ++n)
    names.push_back("averylongname" + std::string(1, static_cast<char>('a' + n)) + ".text");
  const std::vector<Text> shortNames = ShortNames(names);
  EXPECT_EQ(shortNames[0], "AVERYL~1.TEX");
  EXPECT_EQ(shortNames[8], "AVERYL~9.TEX");
  EXPECT_EQ(shortNames[9], "AVERY~10.TEX");
  EXPECT_EQ(shortNames[11], "AVERY~12.TEX");
}

// A name of eight characters and an extension of three is listed whole, as it is; one character
// more, in either part, and it gets a short name of its own.
TEST(ShortNames, EightAndThreeCharactersAreListedWhole) {
  const std::vector<std::string> names = {"ABCDEFGH.TXT", "ABCDEFGH", "ABCDEFGHI.TXT",
                                          "ABCDEFGH.TEXT"};
  EXPECT_EQ(ShortNames(names),
            (std::vector<Text>{"ABCDEFGH.TXT", "ABCDEFGH", "ABCDEF~1.TXT", "ABCDEF~1.TEX"}));
  EXPECT_EQ(DirectoryEntry("ABCDEFGH.TXT"), "ABCDEFGH.TXT");
  EXPECT_EQ(DirectoryEntry("ABCDEFGH"), "ABCDEFGH    ");
}

TEST(DirectoryEntry, PadsTheNameAndTheExtension) {
  EXPECT_EQ(DirectoryEntry("AVERYL~1.TEX"), "AVERYL~1.TEX");
  EXPECT_EQ(DirectoryEntry("MIXED~1.CAS"), "MIXED~1 .CAS");
  EXPECT_EQ(DirectoryEntry("E.X"), "E       .X  ");
  EXPECT_EQ(DirectoryEntry("THELON~1"), "THELON~1    ");
}

TEST(FileOfShortName, AShortNameTypedBackStandsForItsOwnFile) {
  const std::vector<std::string> names = {"averylongname.text", "averylongnose.text", "mixed.Case",
                                          "short.txt", "thelongestname"};
  struct Case {
    std::string typed;
    std::optional<std::string> file;
  };
  const Case cases[] = {
      {"AVERYL~1.TEX", "averylongname.text"},
      {"averyl~2.tex", "averylongnose.text"},
      {"MIXED~1 .CAS", "mixed.Case"},  // as the listing shows it
      {"thelon~1    ", "thelongestname"},
      {"AVERYL~3.TEX", std::nullopt},
      {"AVERYL~1.TE", std::nullopt},
      {"short.txt", std::nullopt},  // not shortened: the name itself is typed
      {"~", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(FileOfShortName(c.typed, names), c.file);
  }
  EXPECT_EQ(FileOfShortName("AVERYL~1.TEX", {}), std::nullopt);
}

}  // namespace
}  // namespace qp
