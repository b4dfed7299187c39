// What the terminal costs: the bytes and write calls it spends on typical screen changes,
// counted on the master side of a pty and by the kernel, the CPU time console_demo spends
// while a waiting marker blinks, and the time the screen model takes to put a long line.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "console/screen.hpp"
#include "terminal/terminal.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The figures, for the summary printed after the benchmark table.
std::map<std::string, double> summary;

// Reads what the other side of a pty writes until it has been quiet for `quiet`, or until
// `limit` has passed; gives the number of bytes.
long Drain(int master, std::chrono::milliseconds quiet, Clock::duration limit = 1h) {
  const Clock::time_point end = Clock::now() + limit;
  long total = 0;
  char buffer[8192];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left <= 0ms) return total;
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(std::min(left, quiet).count())) <= 0) {
      if (left > quiet) return total;
      continue;
    }
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) return total;
    total += got;
  }
}

// The write calls this process has made so far.
long Writes() {
  std::ifstream io("/proc/self/io");
  for (std::string field; io >> field;) {
    long value = 0;
    io >> value;
    if (field == "syscw:") return value;
  }
  return -1;
}

// An 80x25 pty whose slave side is the terminal.
struct Pty {
  Pty() {
    winsize size{};
    size.ws_row = qp::Screen::Rows;
    size.ws_col = qp::Screen::Columns;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) std::abort();
    file = fdopen(slave, "r+");
  }
  ~Pty() {
    std::fclose(file);
    close(master);
  }
  long Drain() const { return ::Drain(master, 50ms); }
  int master = -1;
  int slave = -1;
  std::FILE* file = nullptr;
};

// Line `n` of a text: 79 pseudo-random printable characters, so that neither a run of one
// character nor a line like the one it replaces flatters the figure.
void PrintLine(qp::Screen& screen, int n) {
  std::minstd_rand random(static_cast<std::minstd_rand::result_type>(n + 1));
  for (int i = 0; i < 79; ++i)
    screen.Put(static_cast<std::uint8_t>(33 + random() % 94));
}

void ScreenBytes(benchmark::State& state, const char* type) {
  for (auto _ : state) {
    Pty pty;
    qp::Terminal terminal({pty.file, pty.file, type});
    qp::Screen screen;
    terminal.Show(screen);
    pty.Drain();
    const long writesBefore = Writes();

    for (int n = 0; n < qp::Screen::TextAreaRows; ++n) {
      if (n > 0) screen.LineEnd();
      PrintLine(screen, n);
    }
    terminal.Show(screen);
    const long fullScreen = pty.Drain();

    for (int n = 0; n < 20; ++n) {
      screen.LineEnd();
      PrintLine(screen, 100 + n);
    }
    terminal.Show(screen);
    const long scroll20 = pty.Drain();

    screen.LineEnd();
    PrintLine(screen, 200);
    terminal.Show(screen);
    const long scroll1 = pty.Drain();

    screen.SetCell(12, 40, 221);
    terminal.Show(screen);
    const long oneCell = pty.Drain();
    const double writesPerUpdate = static_cast<double>(Writes() - writesBefore) / 4;
    terminal.Close();
    pty.Drain();

    state.counters["full_screen_bytes"] = static_cast<double>(fullScreen);
    state.counters["scroll20_bytes"] = static_cast<double>(scroll20);
    state.counters["scroll1_bytes"] = static_cast<double>(scroll1);
    state.counters["one_cell_bytes"] = static_cast<double>(oneCell);
    state.counters["writes_per_update"] = writesPerUpdate;
    const std::string prefix = std::string("bytes, ") + type + ", ";
    summary[prefix + "full screen of 24 lines"] = static_cast<double>(fullScreen);
    summary[prefix + "scroll by 20 lines"] = static_cast<double>(scroll20);
    summary[prefix + "scroll by 1 line"] = static_cast<double>(scroll1);
    summary[prefix + "one cell"] = static_cast<double>(oneCell);
    summary[std::string("writes per update, ") + type] = writesPerUpdate;
  }
}

// CPU time of a process so far, in seconds: the scheduler's nanosecond count where the kernel
// keeps one, else user plus system time in clock ticks.
double CpuSeconds(pid_t pid) {
  const std::string folder = "/proc/" + std::to_string(pid);
  if (std::ifstream schedstat(folder + "/schedstat"); schedstat) {
    double nanoseconds = 0;
    if (schedstat >> nanoseconds) return nanoseconds / 1e9;
  }
  std::ifstream statFile(folder + "/stat");
  std::string stat((std::istreambuf_iterator<char>(statFile)), {});
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  double utime = 0;
  double stime = 0;
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 14) utime = std::stod(field);
    if (number == 15) stime = std::stod(field);
  }
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void IdleCpu(benchmark::State& state) {
#ifndef QP_CONSOLE_DEMO
  state.SkipWithError("console_demo is not built (tests are off)");
  for (auto _ : state) {
  }
#else
  constexpr auto Idle = 10s;
  for (auto _ : state) {
    winsize size{};
    size.ws_row = qp::Screen::Rows;
    size.ws_col = qp::Screen::Columns;
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      execl(QP_CONSOLE_DEMO, QP_CONSOLE_DEMO, "--blink", static_cast<char*>(nullptr));
      _exit(127);
    }
    Drain(master, 100ms, 1s);  // start-up

    const double cpuBefore = CpuSeconds(pid);
    const Clock::time_point start = Clock::now();
    const long idleBytes = Drain(master, Idle, Idle);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = CpuSeconds(pid) - cpuBefore;

    // A key typed during a wait: time until the demo's answer reaches the terminal, taken
    // just after a beat so that the answer is not a blink.
    double slowestAnswer = 0;
    for (int sample = 0; sample < 5; ++sample) {
      Drain(master, 30ms, 1s);
      Drain(master, 300ms, 300ms);
      const Clock::time_point typed = Clock::now();
      if (write(master, "x", 1) != 1) break;
      pollfd ready{master, POLLIN, 0};
      poll(&ready, 1, 1000);
      slowestAnswer = std::max(
          slowestAnswer, std::chrono::duration<double, std::milli>(Clock::now() - typed).count());
    }

    const char f10[] = "\033[21~";
    if (write(master, f10, sizeof f10 - 1) < 0) kill(pid, SIGTERM);
    Drain(master, 200ms, 2s);
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);

    const double percent = 100 * cpu / seconds;
    state.counters["idle_cpu_percent"] = percent;
    state.counters["idle_bytes_per_s"] = static_cast<double>(idleBytes) / seconds;
    state.counters["key_answer_ms"] = slowestAnswer;
    summary["idle CPU, % of one core, marker blinking for 10 s"] = percent;
    summary["idle output, bytes per second"] = static_cast<double>(idleBytes) / seconds;
    summary["slowest answer to a key typed while waiting, ms"] = slowestAnswer;
  }
#endif
}

// A line of the text shown after its number, as the long replacement shows each changed line:
// a plain run of characters far longer than the screen, and a line end.
void LongLine(benchmark::State& state) {
  const std::string line(static_cast<std::size_t>(state.range(0)), 'a');
  qp::Screen screen;
  for (auto _ : state) {
    screen.PutText("[  1] \xDD");
    screen.PutText(line);
    screen.LineEnd();
    benchmark::DoNotOptimize(screen.ScrollCount());
  }
}

BENCHMARK_CAPTURE(ScreenBytes, xterm_256color, "xterm-256color")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ScreenBytes, tmux_256color, "tmux-256color")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(IdleCpu)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LongLine)->Arg(1600)->Arg(3200)->Arg(6400)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nTerminal figures:\n");
  for (const auto& [what, value] : summary)
    std::printf("  %-58s %10.2f\n", what.c_str(), value);
  return 0;
}
