// An editor on a scripted keyboard, the screen model, two temporary drives and a system
// temporary folder of its own, a printer that keeps what it receives and a clock that stands
// still, for tests of the frame, the commands and whole sessions.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console/scripted_keys.hpp"
#include "core/editor.hpp"
#include "dialogue/command_loop.hpp"
#include "services/files.hpp"
#include "support/screen_rows.hpp"
#include "support/temporary_directory.hpp"
#include "support/text_lines.hpp"

namespace qp::test {

// The time the sessions' clock always shows, and the listing's header with it.
inline constexpr ClockReading SessionClock{9, 30, 15, 0};
inline const std::string SessionTime = "09:30:15";

struct Session {
  Session() {
    editor.clock = [] { return SessionClock; };
  }
  explicit Session(std::initializer_list<ScriptedKeys::Typed> script) : Session() {
    keys.Add(script);
  }

  TemporaryDirectory driveA;
  TemporaryDirectory driveB;
  TemporaryDirectory systemTemporary;
  ScriptedKeys keys;
  Console console{keys};
  FileSystem files{driveA.Path(), driveB.Path(), systemTemporary.Path()};
  Text printed;  // every byte the printer received, listing after listing
  Editor editor{console, files, [this](std::string_view listing) { printed += listing; }};

  // Runs the program until it waits for a key the script does not hold. True when the
  // program ended before that. From PromptEntry, the text set up beforehand is worked on.
  bool Play(Continuation from = Continuation::StartAfresh) {
    try {
      RunProgram(editor, from);
      return true;
    } catch (const KeysExhausted&) {
      return false;
    }
  }
  // Makes the text hold these lines, 1 upward, as if typed: a text in no file yet.
  void Hold(std::initializer_list<Text> lines) {
    editor.LineCount = 0;
    for (const Text& line : lines)
      editor.TextBuffer[++editor.LineCount] = line;
    editor.TextChanged = true;
  }
  // Makes the text hold `count` lines "line 1", "line 2", ..., as Hold does.
  void HoldNumbered(int count) {
    editor.LineCount = 0;
    for (int n = 1; n <= count; ++n)
      editor.TextBuffer[++editor.LineCount] = "line " + std::to_string(n);
    editor.TextChanged = true;
  }
  std::string Row(int row) const { return ShownRow(console.screen, row); }
  std::vector<std::string> RowsFrom(int first, int last) const {
    return ShownRows(console.screen, first, last);
  }
};

struct EditorFixture : ::testing::Test, Session {};

}  // namespace qp::test
