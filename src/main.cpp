#include <csignal>
#include <cstdio>

#include "console/ending.hpp"
#include "console/print_service.hpp"
#include "console/terminal.hpp"
#include "core/command_loop.hpp"

int main() {
  qp::CatchEndingSignals();
  qp::ProgramEnd end;
  try {
    qp::Terminal terminal;
    qp::Console console(terminal);
    qp::FileSystem files = qp::FileSystem::ForUser();
    qp::Editor editor(console, files, qp::SendToPrintService);
    end = qp::RunProgram(editor);
    terminal.CloseShowing(console.screen);
  } catch (const qp::TerminalError& error) {
    std::fprintf(stderr, "qp: %s\n", error.what());
    return 1;
  }
  if (end.keptIn) std::printf("qp: the text is kept in %s\n", end.keptIn->c_str());
  if (end.signal != 0) {
    // Whoever sent the signal learns that it took effect.
    std::signal(end.signal, SIG_DFL);
    std::raise(end.signal);
  }
  return 0;
}
