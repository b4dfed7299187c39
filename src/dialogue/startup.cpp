#include "dialogue/startup.hpp"

#include <string_view>
#include <utility>
#include <vector>

#include "base/cp437.hpp"
#include "commands/line_commands.hpp"
#include "console/line_input.hpp"
#include "console/printing.hpp"
#include "core/buffer.hpp"
#include "core/errors.hpp"
#include "core/frame.hpp"
#include "dialogue/arguments.hpp"

namespace qp {
namespace {

constexpr int TitleColumn = 11;
constexpr std::string_view Title = "QP - Quill Pad - IBM PC File Editor";
constexpr std::string_view VersionMark = "Vers. ";
constexpr std::string_view Credit = "   by the Quill Pad team";
constexpr std::string_view TitleText[] = {
    "      This program is designed to edit ASCII text files.",
    "      BASIC programs must be saved in the ,A ASCII",
    "      format for editing.",
};

constexpr std::string_view MergeHeading = "To MERGE another file -";
constexpr std::string_view LoadQuestion = "Enter the filespec of the file to be LOADED ";
constexpr std::string_view MergeChoices = "? = Dir or X to eXit : ";
constexpr std::string_view LoadChoices = "? = Dir or <Enter> to create a NEW file : ";
constexpr std::string_view DriveQuestion = "Which drive (A/B)";
constexpr std::string_view AllFiles = ":*.*";
constexpr int ProgressRow = 6;
constexpr int ProgressColumn = 40;
constexpr std::string_view ProgressText = "Index Line #";
constexpr std::string_view RecoveryNotice = "A save of this file was cut short: its text is in ";
// What a file named on the command line types in place of a character that a typed line
// takes as an editing key: a character that names no file.
constexpr char NoFileCharacter = '?';

bool IsEditingKey(char c) {
  return c == code::Break || c == code::Backspace || c == code::Tab || c == code::Enter ||
         c == code::Esc || c == code::Delete;
}

bool Merging(const Editor& editor) {
  return editor.CommandLetter == "&";
}

// Asks for the file specification, listing drives as often as asked.
void AskForFileSpec(Editor& editor) {
  Screen& screen = editor.console.screen;
  for (;;) {
    ShowMessage(editor, {LoadQuestion});
    editor.FileSpec = AskLine(editor, {Merging(editor) ? MergeChoices : LoadChoices});
    if (editor.FileSpec != "?") return;

    // The drive answered stays in LastKey: the dialogue's heading looks at it there.
    const Key drive = AskQuestion(editor, {DriveQuestion});
    if (drive != "A" && drive != "B") return;
    PrintText(screen, RuleLine, PrintEnding::EndLine);
    At(ErrorLocation::LoadDirectory,
       [&] { editor.files.ListDirectory(screen, drive + Text(AllFiles)); });
    PrintText(screen, RuleLine, PrintEnding::EndLine);
  }
}

// The text's form once a file's lines are read into it. A new text takes the file's form; a text
// that holds a file keeps its own, but a Unix text ends as the lines read end when they add any:
// as the file ends when they reach its end, else with a line end, as the lines before them.
void TakeFormOf(Editor& editor, TextForm file, bool linesAdded, bool reachedEnd) {
  if (!reachedEnd) {
    file.lastLineEnded = true;
    file.endMark = false;
  }
  if (!editor.FormTaken) {
    editor.Form = Chosen(file, editor.formChoice);
    editor.FormTaken = true;
  } else if (linesAdded && editor.Form.lineEnds == LineEnds::Unix) {
    // A PC file's end is a line end like any other.
    editor.Form.lastLineEnded = file.lastLineEnded;
    editor.Form.endMark = file.endMark;
  }
}

}  // namespace

void OpenAtStart(Editor& editor, std::string_view file) {
  editor.namedFile = Cp437Of(file);
  for (const char c : editor.namedFile) {
    editor.console.typedAhead.push_back(Key(1, IsEditingKey(c) ? NoFileCharacter : c));
  }
  editor.console.typedAhead.push_back(Key(1, code::Enter));
}

Continuation StartProgram(Editor& editor) {
  editor.Form = Chosen({}, editor.formChoice);
  TitleScreen(editor);
  return Continuation::LoadDialogue;
}

void TitleScreen(Editor& editor) {
  Screen& screen = editor.console.screen;
  screen.Clear();
  TabTo(screen, TitleColumn);
  PrintText(screen, Title, PrintEnding::EndLine);
  TabTo(screen, TitleColumn);
  PrintText(screen, Text(VersionMark) + Text(ProgramVersion) + Text(Credit), PrintEnding::EndLine);
  PrintText(screen, RuleLine, PrintEnding::EndLine);
  for (std::string_view line : TitleText)
    PrintText(screen, line, PrintEnding::EndLine);
  PrintText(screen, RuleLine, PrintEnding::EndLine);
}

Continuation LoadDialogue(Editor& editor) {
  if (editor.LastKey == "&") ShowMessage(editor, {MergeHeading});
  AskForFileSpec(editor);
  const Text namedFile = std::exchange(editor.namedFile, {});
  if (editor.FileSpec.empty() && !Merging(editor)) return AddCommand(editor);
  // Naming a file that does not exist yet on the command line is how a new text is begun
  // under its name from the shell.
  if (!namedFile.empty() && editor.FileSpec == namedFile && editor.files.IsNewFile(namedFile)) {
    editor.TextFile = namedFile;
    return AddCommand(editor);
  }
  std::vector<Text> recoveryFiles;
  if (editor.FileSpec.empty() || IsExitAnswer(editor.FileSpec)) {
    editor.FileSpec.clear();
  } else {
    recoveryFiles = editor.files.RecoveryFilesOf(editor.FileSpec);
    At(ErrorLocation::LoadOpen, [&] { editor.files.OpenForInput(editor.FileSpec); });
    ReadFileIntoBuffer(editor);
    // A merged text is in no file as a whole.
    if (!Merging(editor)) {
      editor.TextFile = editor.FileSpec;
      editor.TextChanged = false;
      editor.files.AdoptFileRead();
    }
  }
  editor.CurrentLine = 1;
  editor.console.screen.Clear();
  // The file loads as it is, but the user learns, on the screen that stays, where the text is
  // that a save of it did not finish putting in, until that file is moved away.
  for (const Text& file : recoveryFiles)
    ShowMessage(editor, {RecoveryNotice, file});
  return Continuation::HelpEntry;
}

void ReadFileIntoBuffer(Editor& editor) {
  FileSystem& files = editor.files;
  Screen& screen = editor.console.screen;
  const LineNumber before = editor.LineCount;
  for (;;) {
    MarkProgress(editor.console);
    const bool atEnd = At(ErrorLocation::LoadAtEnd, [&] { return files.AtEndOfFile(); });
    if (atEnd || LinesFull(editor)) {
      TakeFormOf(editor, files.FormOfInput(), editor.LineCount > before, atEnd);
      At(atEnd ? ErrorLocation::LoadCloseAtEnd : ErrorLocation::LoadCloseFull,
         [&] { files.CloseAllFiles(); });
      return;
    }
    // A line whose reading fails is not counted: the text holds only what was read.
    AppendLine(editor, At(ErrorLocation::LoadRead, [&] { return files.ReadTextLine(); }));
    screen.MoveCursor(ProgressRow, ProgressColumn);
    PrintText(screen, ProgressText);
    PrintNumber(screen, editor.LineCount);
  }
}

}  // namespace qp
