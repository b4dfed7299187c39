#include <sysexits.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <string_view>

#include "base/cp437.hpp"
#include "console/ending.hpp"
#include "dialogue/arguments.hpp"
#include "dialogue/command_loop.hpp"
#include "dialogue/startup.hpp"
#include "services/print_service.hpp"
#include "terminal/terminal.hpp"

namespace {

// Said once the terminal is restored, so that it stays in view with the last screen: where
// ASCII stood in for the glyphs, how to get them. A locale that is not installed is named, as
// the user believes it is in force.
constexpr std::string_view GlyphsHint =
    "qp: for the PC's glyphs, not ASCII, run qp in a UTF-8 locale such as C.UTF-8";
constexpr std::string_view MissingLocaleStart = "qp: the locale ";
constexpr std::string_view MissingLocaleEnd = " is not installed; C.UTF-8 shows the glyphs";
constexpr std::string_view KeptMessage = "qp: the text is kept in ";
constexpr std::string_view LostMessage = "qp: the text could not be kept";
constexpr std::string_view UnexpectedMessage = "qp: ended by an unexpected failure: ";
constexpr int FailureStatus = 1;
constexpr int UnexpectedEndStatus = EX_SOFTWARE;

// One line on a standard stream; what came from outside is shown so that it cannot act on
// the terminal.
void Say(std::FILE* stream, std::string_view message, std::string_view outside = {},
         std::string_view after = {}) {
  const std::string shown = qp::PrintableOnTerminal(outside, qp::LocaleIsUtf8());
  std::fprintf(stream, "%.*s%s%.*s\n", static_cast<int>(message.size()), message.data(),
               shown.c_str(), static_cast<int>(after.size()), after.data());
}

}  // namespace

int main(int argc, char* argv[]) {
  // Of the user's locale only the character set matters, to what is printed, to the keys and to
  // the glyphs; the other categories would only be read from disk at every start.
  const bool localeInstalled = std::setlocale(LC_CTYPE, "") != nullptr;
  const qp::Invocation invocation = qp::ParseCommandLine(argc, argv);
  if (!invocation.runEditor) return invocation.status;
  qp::CatchEndingSignals();
  qp::ProgramEnd end;
  qp::Rescues rescues;
  bool glyphsShown = true;
  try {
    qp::Terminal terminal;
    qp::Console console(terminal);
    qp::FileSystem files = qp::FileSystem::ForUser(invocation.drives.a, invocation.drives.b);
    qp::Editor editor(console, files, qp::SendToPrintService);
    editor.formChoice = invocation.formChoice;
    if (!invocation.file.empty()) qp::OpenAtStart(editor, invocation.file);
    end = qp::RunProgram(editor);
    rescues = editor.rescues;
    terminal.CloseShowing(console.screen);
    glyphsShown = terminal.ShowsGlyphs();
  } catch (const qp::TerminalError& error) {
    Say(stderr, "qp: ", error.what());
    return FailureStatus;
  }
  if (!glyphsShown && localeInstalled) Say(stdout, GlyphsHint);
  if (!glyphsShown && !localeInstalled)
    Say(stdout, MissingLocaleStart, qp::CharacterSetLocale(), MissingLocaleEnd);
  for (const auto& path : rescues.keptIn)
    Say(stdout, KeptMessage, path.native());
  if (rescues.lost) Say(stdout, LostMessage);
  if (end.unexpected) Say(stderr, UnexpectedMessage, *end.unexpected);
  if (end.signal != 0) {
    // Whoever sent the signal learns that it took effect.
    std::signal(end.signal, SIG_DFL);
    std::raise(end.signal);
  }
  if (rescues.lost) return FailureStatus;
  return end.unexpected ? UnexpectedEndStatus : 0;
}
