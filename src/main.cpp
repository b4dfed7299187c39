#include <cstdio>

#include "console/print_service.hpp"
#include "console/terminal.hpp"
#include "core/command_loop.hpp"

int main() {
  try {
    qp::Terminal terminal;
    qp::Console console(terminal);
    qp::FileSystem files = qp::FileSystem::ForUser();
    qp::Editor editor(console, files, qp::SendToPrintService);
    qp::RunProgram(editor);
    terminal.CloseShowing(console.screen);
  } catch (const qp::TerminalError& error) {
    std::fprintf(stderr, "qp: %s\n", error.what());
    return 1;
  }
  return 0;
}
