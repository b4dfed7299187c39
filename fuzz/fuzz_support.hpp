// What the fuzz targets share.
//
//   Require        stops the run with a finding when an invariant does not hold
//   AddKeys        the keys a fuzz input types, keys without a character code included
//   AddLine        the keys of one typed line and its Enter
//   RequireSound   the invariants of the text and of the screen after any run (and of the
//                  screen alone: RequireSoundScreen)
//   Drives         two temporary drives, emptied for each input
//   Session        an editor on scripted keys and the drives
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "console/scripted_keys.hpp"
#include "core/editor.hpp"
#include "dialogue/command_loop.hpp"
#include "services/files.hpp"
#include "support/temporary_directory.hpp"

namespace qp::fuzz {

// libFuzzer keeps the input of a run that aborts, so a broken invariant becomes a finding.
inline void Require(bool holds, const char* invariant) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", invariant);
  std::abort();
}

inline std::string_view BytesOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Each byte is the key of that character code, except that a byte 0 takes the byte after it
// as the scan code of a key without a character code (Up, PgDn, Ins, Del, F1, ...), the form
// in which the PC keyboard delivers such keys. Characters in `leftOut` are not typed.
inline void AddKeys(ScriptedKeys& keys, std::string_view bytes, std::string_view leftOut = {}) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\0') {
      if (i + 1 < bytes.size()) keys.AddKey(ExtendedKey(CodeOf(bytes[++i])));
    } else if (leftOut.find(bytes[i]) == std::string_view::npos) {
      keys.AddKey(Key(1, bytes[i]));
    }
  }
}

// The keys of one typed line: those of the bytes up to their first Enter, and that Enter, or
// one more when they hold none.
inline void AddLine(ScriptedKeys& keys, std::string_view bytes) {
  std::size_t end = 0;
  while (end < bytes.size() && bytes[end] != code::Enter)
    end += bytes[end] == '\0' ? 2 : 1;
  AddKeys(keys, bytes.substr(0, end));
  keys.AddKey(Key(1, code::Enter));
}

inline void RequireSoundScreen(const Screen& screen) {
  Require(screen.CursorRow() >= 1 && screen.CursorRow() <= Screen::TextAreaRows,
          "the cursor stays in rows 1 to 24");
  Require(screen.CursorColumn() >= 1 && screen.CursorColumn() <= Screen::Columns,
          "the cursor stays in columns 1 to 80");
  Require(screen.Row(Screen::Rows) == std::string(Screen::Columns, ' '), "row 25 stays blank");
}

inline void RequireSound(const Editor& editor) {
  Require(editor.LineCount >= 0 && editor.LineCount <= MaxLines, "LineCount is 0 to 999");
  Require(editor.CurrentLine >= 0 && editor.CurrentLine <= MaxLines,
          "CurrentLine is 0 to 999, never negative");
  for (const Text& slot : editor.TextBuffer)
    Require(slot.size() <= MaxTextLength, "every text is within 32767 characters");
  RequireSoundScreen(editor.console.screen);
}

// Two drives for the whole run of a target, emptied for each input, so that every input
// starts from the same files and no time goes into making directories.
struct Drives {
  test::TemporaryDirectory a;
  test::TemporaryDirectory b;

  static Drives& Emptied() {
    static Drives drives;
    for (const test::TemporaryDirectory* drive : {&drives.a, &drives.b})
      for (const auto& entry : std::filesystem::directory_iterator(drive->Path()))
        std::filesystem::remove_all(entry.path());
    return drives;
  }
};

struct Session {
  Drives& drives = Drives::Emptied();
  ScriptedKeys keys;
  Console console{keys};
  FileSystem files{drives.a.Path(), drives.b.Path()};
  Editor editor{console, files, [](std::string_view) {}};  // a listing goes nowhere

  // Runs the program until it ends or waits for a key the script does not hold.
  void Play(Continuation from) {
    try {
      RunProgram(editor, from);
    } catch (const KeysExhausted&) {
    }
  }
};

}  // namespace qp::fuzz
