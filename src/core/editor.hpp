// The editor's state: one instance for the whole run, reset by a restart.
//
//   LineNumber, MaxLines, StagingSlot, TextSlots   line numbers and the slots of the text
//   EditorState   the text and every value the commands share or keep between uses
//   Rescues       where the texts kept during the run went
//   Editor        the state together with the devices it works on
//   ResetState    every value back to its start value
//   ResetProgram  closes and forgets every file and resets the state, for a fresh start
//   EndProgram    ends the screen row and closes every file: the program is over
#pragma once

#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "base/text.hpp"
#include "console/console.hpp"
#include "core/continuation.hpp"
#include "services/clock.hpp"
#include "services/files.hpp"
#include "services/printer_channel.hpp"
#include "services/text_format.hpp"

namespace qp {

using LineNumber = std::int16_t;

inline constexpr int MaxLines = 999;   // slot 999 is the last line; there is no line 1000
inline constexpr int StagingSlot = 0;  // holds the new line of Insert and Copy; never a line

// The slots 0 to MaxLines, each made when it is first used, so that a start makes none; a
// slot made stays where it is, for those who hold it.
class TextSlots {
 public:
  TextSlots() { slots_.reserve(MaxLines + 1); }
  Text& operator[](std::size_t slot) {
    if (slot >= slots_.size()) slots_.resize(slot + 1);
    return slots_[slot];
  }
  const Text& operator[](std::size_t slot) const {
    static const Text unused;
    return slot < slots_.size() ? slots_[slot] : unused;
  }
  // The slots made, from 0 on: every line's among them. Named as the language names a range's.
  auto begin() const { return slots_.begin(); }  // NOLINT
  auto end() const { return slots_.end(); }      // NOLINT

 private:
  std::vector<Text> slots_;  // the slots made, from 0 on
};

struct EditorState {
  TextSlots TextBuffer{};      // slot 0 the StagingSlot, lines in slots 1 to LineCount
  LineNumber LineCount = 0;    // lines held, 0 to 999; 0 means an empty text
  LineNumber CurrentLine = 0;  // the line commands act on, 0 to LineCount; 0: none
  Text FileSpec;               // the file specification as typed; empty when none named
  Text TextFile;               // the FileSpec last loaded, saved or begun new; empty when none
  Key LastKey;                 // the last key read (0-2 characters) or the command letter
  Text CommandText;            // the last line typed at the command prompt
  Text CommandLetter;          // the upper-cased letter being carried out; empty at first
  LineNumber CopyTarget = 0;   // the line after which the last copy went; 0 at the start
  Text CountDigits;            // digits of a count typed in the line editor, 0 to 3 of them
  int RepeatCount = 0;         // the value of CountDigits, 0 to 999; 0 when none is pending
  // Whether a line was added, removed or changed since the text was last loaded from or saved
  // to a file; a new text counts as changed from its first line on. A text that has not
  // changed needs no keeping when the program must end.
  bool TextChanged = false;
  // How the text's file holds it, and every save and rescue writes it: a file's form as it was
  // read, or the form of a new text (a PC file of bytes, unless the command line chose another).
  TextForm Form;
  // Whether Form was taken from a file read into the text; a new text takes the form of the
  // first file merged into it.
  bool FormTaken = false;
};

// Where the texts that had to be kept during a run went: told when the program ends, so kept
// across restarts.
struct Rescues {
  std::vector<std::filesystem::path> keptIn;  // the .SAV files written, in order
  bool lost = false;                          // a text that needed keeping found no place
};

struct Editor : EditorState {
  Editor(Console& theConsole, FileSystem& theFiles, PrintSink thePrinter)
      : console(theConsole), files(theFiles), printer(std::move(thePrinter)) {}
  Console& console;               // the screen and the keyboard
  FileSystem& files;              // the drives
  PrintSink printer;              // the printer: takes each finished listing as one job
  ClockSource clock = ReadClock;  // the time of day the listing's header shows
  Rescues rescues;                // not part of the state: a restart keeps it
  Text namedFile;         // the file named on the command line, until the first load question
  FormChoice formChoice;  // the parts of the form the command line chose, for every text
};

void ResetState(Editor& editor);
void ResetProgram(Editor& editor);
Continuation EndProgram(Editor& editor);

}  // namespace qp
