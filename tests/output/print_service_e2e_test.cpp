// The printed listing through the real program and the system's print service: a service of
// the test's own, none at all, and one that never answers.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <regex>
#include <string>

#include "support/expected_rows.hpp"
#include "support/private_print_service.hpp"
#include "support/program_run.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified

const std::string LineEnd = "\r\n";

std::string Report(int code) {
  return Prefix + "*** Error " + std::to_string(code) + " in line 5220  ***";
}

// Waits until the pane shows the row `row` with the row `next` right below it.
::testing::AssertionResult WaitForRows(Tmux& tmux, const std::string& row, const std::string& next,
                                       std::chrono::milliseconds patience = Tmux::Patience) {
  return tmux.WaitFor(
      [&](const Rows& rows) {
        for (std::size_t r = 0; r + 1 < rows.size(); ++r)
          if (rows[r] == row && rows[r + 1] == next) return true;
        return false;
      },
      "\"" + row + "\" above \"" + next + "\"", patience);
}

// The editor with LIST.TXT loaded, printing on the service named by `server`.
class Editor {
 public:
  Editor(const std::string& server, const std::string& text)
      : run_(std::vector<DriveFile>{{"LIST.TXT", text}}, WithPrintService(server)) {}
  Tmux& Pane() { return *run_.tmux; }

  // Loads the text and answers the questions of P up to the last Enter, which is left to
  // the caller.
  ::testing::AssertionResult AskToPrint(const std::string& numbering) {
    if (auto shown = run_.StartTypingFile("LIST.TXT"); !shown) return shown;
    Tmux& tmux = *run_.tmux;
    tmux.Type("p");
    tmux.Press("Enter");
    if (auto shown = tmux.WaitForText("(Y/N)?"); !shown) return shown;
    tmux.Type(numbering);
    tmux.Press("Enter");
    return tmux.WaitForText("Enter HIGHEST");
  }

 private:
  static TmuxOptions WithPrintService(const std::string& server) {
    TmuxOptions options;
    options.environment = {"CUPS_SERVER=" + server};
    return options;
  }

  ProgramRun run_;
};

class PrintService : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "the print scheduler runs its filters as lp: needs root";
    if (const std::string why = service_.Start(); !why.empty()) GTEST_SKIP() << why;
  }
  PrivatePrintService service_;
};

TEST_F(PrintService, TheDefaultPrinterReceivesTheListingsBytes) {
  const std::string longLine(100, 'w');
  Editor editor(service_.Socket(), "first line\r\n\r\n" + longLine + "\r\ncaf\x82\r\n\x1a");
  ASSERT_TRUE(editor.AskToPrint("y"));
  editor.Pane().Press("Enter");
  ASSERT_TRUE(
      WaitForRows(editor.Pane(), Prefix + "Printing index lines 1 to 4 ...", StatusLine(4, 1)));
  const std::optional<std::string> captured = service_.Captured();
  ASSERT_TRUE(captured) << "the job did not finish";
  ASSERT_GT(captured->size(), 47u) << *captured;
  const std::string time = captured->substr(39, 8);
  EXPECT_TRUE(std::regex_match(time, std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]"))) << time;
  EXPECT_EQ(*captured, "       LIST.TXT" + std::string(24, ' ') + time + LineEnd + LineEnd +
                           "<  1>  first line" + LineEnd + "<  2>  " + LineEnd + "<  3>  " +
                           LineEnd + std::string(80, 'w') + LineEnd + std::string(20, 'w') +
                           LineEnd + "<  4>  caf\x82" + LineEnd + LineEnd + LineEnd + LineEnd +
                           LineEnd + LineEnd + LineEnd);
}

struct Unready {
  std::string name;
  std::function<bool(const PrivatePrintService&)> makeIt;  // false when that fails
  int code;                                                // the report's code
};

bool Disable(const PrivatePrintService& service) {
  return service.Run({"cupsdisable", service.Queue});
}
bool Reject(const PrivatePrintService& service) {
  return service.Run({"cupsreject", service.Queue});
}
bool EmptyTheTray(const PrivatePrintService& service) {
  return service.SetStateReasons("media-empty-error");
}

void PrintTo(const Unready& unready, std::ostream* out) {
  *out << unready.name;
}

class UnreadyPrinter : public PrintService, public ::testing::WithParamInterface<Unready> {};

TEST_P(UnreadyPrinter, IsReportedAndGetsNoJob) {
  ASSERT_TRUE(GetParam().makeIt(service_));
  Editor editor(service_.Socket(), "a\r\n\x1a");
  ASSERT_TRUE(editor.AskToPrint("n"));
  editor.Pane().Press("Enter");
  EXPECT_TRUE(WaitForRows(editor.Pane(), Report(GetParam().code), Rule()));
  EXPECT_EQ(service_.Captured(), "");
}

INSTANTIATE_TEST_SUITE_P(Printers, UnreadyPrinter,
                         ::testing::Values(Unready{"Stopped", Disable, 25},
                                           Unready{"Refusing", Reject, 25},
                                           Unready{"OutOfPaper", EmptyTheTray, 27}),
                         [](const auto& info) { return info.param.name; });

TEST(NoPrintService, IsReportedAndTheEditorGoesOn) {
  TemporaryDirectory nowhere;
  Editor editor((nowhere.Path() / "cups.sock").string(), "a\r\n\x1a");
  ASSERT_TRUE(editor.AskToPrint("y"));
  editor.Pane().Press("Enter");
  EXPECT_TRUE(WaitForRows(editor.Pane(), Report(24), Rule()));
  editor.Pane().Type("k");
  editor.Pane().Press("Enter");
  EXPECT_TRUE(editor.Pane().WaitForText("Bytes free space ="));
}

TEST(NoPrintService, ASilentServiceIsGivenUpWithinAFewSeconds) {
  TemporaryDirectory folder;
  const std::string path = (folder.Path() / "silent.sock").string();
  // It takes connections into its backlog and never reads or answers them.
  const int silent = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(silent, 4), 0);
  Editor editor(path, "a\r\n\x1a");
  ASSERT_TRUE(editor.AskToPrint("y"));
  editor.Pane().Press("Enter");
  // libcups alone would wait a minute; the editor gives up after a few seconds.
  EXPECT_TRUE(editor.Pane().WaitForText(Report(24), std::chrono::seconds(10)));
  close(silent);
}

}  // namespace
}  // namespace qp
