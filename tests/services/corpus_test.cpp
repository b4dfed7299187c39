// Real text files from elsewhere: BASIC listings, CP437 art and files that stress the reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/files.hpp"
#include "support/temporary_directory.hpp"

namespace qp {
namespace {

namespace fs = std::filesystem;

// Searches the subfolders too. The manifest describes the corpus and is no sample of it.
std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(QP_CORPUS_DIR))
    if (entry.is_regular_file() && entry.path().filename() != "MANIFEST.md")
      files.push_back(entry.path());
  return files;
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bytes up to the end mark, when saving its lines must give them back unchanged: lines
// ended by 13 10 only, none over 255 characters, no byte 0.
std::optional<std::string> RoundTrips(const std::string& bytes) {
  // Without an end mark find gives npos, and substr then takes the whole file.
  const std::string text = bytes.substr(0, bytes.find('\x1a'));
  if (text.find('\0') != std::string::npos) return std::nullopt;
  // Saving ends the last line with 13 10 as well, so a text that stops without them would come
  // back longer.
  if (!text.empty() && !text.ends_with("\r\n")) return std::nullopt;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string_view line(text.data() + start, end - start);
    // The search stops at the first 13 10 pair, so a 13 or 10 inside the line stands alone. A file
    // with such a byte is left out of the comparison.
    if (line.size() > MaxLineInput || line.find_first_of("\r\n") != std::string_view::npos)
      return std::nullopt;
  }
  return text;
}

// Each file is saved in the form it was read in: a PC file as ever, so that one in the format
// saves back unchanged, and a Unix file read whole byte for byte.
TEST(Corpus, EveryFileLoadsAndSavesBackInItsForm) {
  test::TemporaryDirectory out;
  int pcRoundTrips = 0;
  int unixRoundTrips = 0;
  for (const fs::path& path : CorpusFiles()) {
    const std::string name = path.filename().string();
    SCOPED_TRACE(name);
    FileSystem files(path.parent_path(), out.Path());
    files.OpenForInput(name);
    std::vector<Text> lines;
    while (!files.AtEndOfFile())
      lines.push_back(files.ReadTextLine());
    const TextForm form = files.FormOfInput();
    files.CloseAllFiles();
    for (const Text& line : lines)
      EXPECT_LE(line.size(), MaxLineInput);

    // Of these files only those without a CR are Unix files, and one alone is UTF-8.
    const std::string bytes = Bytes(path);
    EXPECT_EQ(form.lineEnds, bytes.find('\r') == std::string::npos ? LineEnds::Unix : LineEnds::Pc);
    EXPECT_EQ(form.encoding, name == "khist.txt" ? Encoding::Utf8 : Encoding::Cp437);

    files.OpenForOutput("B:copy", form);
    for (const Text& line : lines)
      files.WriteTextLine(line);
    files.CloseAllFiles();
    const std::string copy = out.Read("copy");

    // Nothing is lost but what stands behind the end mark, padding aside.
    const bool holdsMore =
        bytes.find_first_not_of(std::string("\x1a\0", 2), bytes.find('\x1a')) != std::string::npos;
    const SaveRisk risk = files.RiskOfSaving(name);
    if (form.lineEnds == LineEnds::Unix) {
      if (risk != SaveRisk::None || bytes.find('\0') != std::string::npos) continue;
      ++unixRoundTrips;
      EXPECT_EQ(copy, bytes);
    } else if (const auto clean = RoundTrips(bytes)) {
      ++pcRoundTrips;
      EXPECT_EQ(risk, holdsMore ? SaveRisk::FileHoldsMore : SaveRisk::None);
      EXPECT_EQ(copy, *clean + "\x1a");
    }
  }
  EXPECT_GT(pcRoundTrips, 5) << "the corpus should hold clean CR LF files";
  EXPECT_GT(unixRoundTrips, 15) << "the corpus should hold LF files";
}

// The expected lines are the texts before each 10, so the sample has to end with a 10 for its last
// line to count. Both drives may be the same folder because nothing is written.
TEST(Corpus, FilesWithLineFeedsAloneLoadAsTheirLines) {
  const fs::path path = fs::path(QP_CORPUS_DIR) / "basic" / "hello.bas";
  const std::string bytes = Bytes(path);
  std::vector<Text> expected;
  for (std::size_t start = 0, end; (end = bytes.find('\n', start)) != std::string::npos;
       start = end + 1)
    expected.push_back(bytes.substr(start, end - start));
  FileSystem files(path.parent_path(), path.parent_path());
  files.OpenForInput("hello.bas");
  std::vector<Text> lines;
  while (!files.AtEndOfFile())
    lines.push_back(files.ReadTextLine());
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace qp
