// The real program (QP_PROGRAM, named by the test's build) in tmux, in a folder of its own that
// is drive A: and the working directory, started in one of the ways a user starts it.
//
//   DriveFile        a file put on drive A: before the start
//   ProgramRun       the folder, and the program's pane once started
//     Launch         starts the program with these arguments, waiting for nothing
//     Start          the same, up to the first question
//     StartNewText   Enter at the first question: the program waits for line 1 of a new text
//     StartTypingFile  a name typed at the first question, up to the screen that shows `shown`
//     StartNamingFile  a name given on the command line, up to the screen that shows `shown`
//   Flow, Step       a dialogue as a table's case: keys in, screens waited for, files read back;
//                    a flow started by naming its file waits for its first screen itself
//   RunFlow          plays a flow against the program
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/expected_rows.hpp"
#include "support/leave_program.hpp"
#include "support/temporary_directory.hpp"
#include "support/tmux.hpp"

namespace qp::test {

struct DriveFile {
  std::string name;
  std::string bytes;
};

class ProgramRun {
 public:
  // `options.directory`, when empty, becomes the run's folder. The program is run through
  // `launcher` when one is given, as its last argument but for the program's own.
  explicit ProgramRun(const std::vector<DriveFile>& files = {}, TmuxOptions options = {},
                      std::vector<std::string> launcher = {}, std::string program = QP_PROGRAM)
      : options_(std::move(options)), launcher_(std::move(launcher)), program_(std::move(program)) {
    for (const DriveFile& file : files)
      drive.Write(file.name, file.bytes);
    if (options_.directory.empty()) options_.directory = drive.Path().string();
  }

  void Launch(const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> command = launcher_;
    command.push_back(program_);
    command.insert(command.end(), arguments.begin(), arguments.end());
    tmux.emplace(command, options_);
  }
  ::testing::AssertionResult Start(const std::vector<std::string>& arguments = {}) {
    Launch(arguments);
    return tmux->WaitForText(FirstQuestion);
  }
  ::testing::AssertionResult StartNewText() {
    if (auto asked = Start(); !asked) return asked;
    tmux->Press("Enter");
    return tmux->WaitForText(LineRow(1, ""));
  }
  ::testing::AssertionResult StartTypingFile(const std::string& name,
                                             std::string_view shown = "Command :") {
    if (auto asked = Start(); !asked) return asked;
    tmux->Type(name);
    tmux->Press("Enter");
    return tmux->WaitForText(shown);
  }
  ::testing::AssertionResult StartNamingFile(const std::string& name,
                                             std::string_view shown = "Command :") {
    Launch({name});
    return tmux->WaitForText(shown);
  }

  TemporaryDirectory drive;
  std::optional<Tmux> tmux;  // once launched

 private:
  TmuxOptions options_;
  std::vector<std::string> launcher_;
  std::string program_;
};

// One step of a flow: keys typed or pressed, or a screen waited for, failing after the patience.
struct Step {
  enum class Kind { Type, Press, Text, RowsFrom, RowsAnywhere, Leave };
  Kind kind;
  std::string text;  // typed, the key's tmux name, or the text waited for
  Rows rows = {};    // the rows waited for, one after the other
  int first = 0;     // for RowsFrom, the row (from 1) the rows begin at; 0: they are the screen
};

inline Step Types(std::string text) {
  return {Step::Kind::Type, std::move(text)};
}
inline Step Presses(std::string name) {
  return {Step::Kind::Press, std::move(name)};
}
// A row holding the text.
inline Step WaitsFor(std::string text) {
  return {Step::Kind::Text, std::move(text)};
}
// The rows from row `first` on.
inline Step WaitsForRowsFrom(int first, Rows rows) {
  return {Step::Kind::RowsFrom, {}, std::move(rows), first};
}
// The whole screen.
inline Step WaitsForScreen(Rows rows) {
  return {Step::Kind::RowsFrom, {}, std::move(rows), 0};
}
// The rows one after the other, anywhere on the screen.
inline Step WaitsForRows(Rows rows) {
  return {Step::Kind::RowsAnywhere, {}, std::move(rows)};
}
// X, Y, N: the program ends, with status 0.
inline Step Leaves() {
  return {Step::Kind::Leave, {}};
}

enum class StartWay { NewText, TypingFile, NamingFile };

struct Flow {
  std::string name;              // the case's name, a C++ identifier
  StartWay start;                // how the program is started
  std::vector<DriveFile> files;  // on drive A: before the start
  std::string file;              // the name typed or given at the start
  std::vector<Step> steps;       // what the user does and sees, in order
  std::vector<DriveFile> saved;  // on drive A: at the end, byte for byte
};

inline std::string FlowName(const ::testing::TestParamInfo<Flow>& info) {
  return info.param.name;
}
inline void PrintTo(const Flow& flow, std::ostream* out) {
  *out << flow.name;
}

inline bool HoldsRows(const Rows& screen, const Step& step) {
  if (step.kind == Step::Kind::RowsAnywhere)
    return std::search(screen.begin(), screen.end(), step.rows.begin(), step.rows.end()) !=
           screen.end();
  if (step.first == 0) return screen == step.rows;
  const std::size_t first = static_cast<std::size_t>(step.first - 1);
  return screen.size() >= first + step.rows.size() &&
         std::equal(step.rows.begin(), step.rows.end(), screen.begin() + first);
}

inline ::testing::AssertionResult PlayStep(Tmux& tmux, const Step& step) {
  switch (step.kind) {
    case Step::Kind::Type:
      tmux.Type(step.text);
      return ::testing::AssertionSuccess();
    case Step::Kind::Press:
      tmux.Press(step.text);
      return ::testing::AssertionSuccess();
    case Step::Kind::Text:
      return tmux.WaitForText(step.text);
    case Step::Kind::RowsFrom:
    case Step::Kind::RowsAnywhere:
      return tmux.WaitFor([&step](const Rows& rows) { return HoldsRows(rows, step); },
                          "the rows\n" + Dump(step.rows));
    case Step::Kind::Leave:
      return LeaveProgram(tmux);
  }
  return ::testing::AssertionFailure() << "no such step";
}

inline void RunFlow(const Flow& flow) {
  ProgramRun run(flow.files);
  switch (flow.start) {
    case StartWay::NewText:
      ASSERT_TRUE(run.StartNewText());
      break;
    case StartWay::TypingFile:
      ASSERT_TRUE(run.StartTypingFile(flow.file));
      break;
    case StartWay::NamingFile:
      run.Launch({flow.file});
      break;
  }
  for (std::size_t n = 0; n < flow.steps.size(); ++n)
    ASSERT_TRUE(PlayStep(*run.tmux, flow.steps[n])) << "step " << n + 1;
  for (const DriveFile& file : flow.saved)
    EXPECT_EQ(run.drive.Read(file.name), file.bytes) << file.name;
}

}  // namespace qp::test
