#include "terminal/terminal.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cwchar>
#include <string_view>
#include <vector>

#include "base/cp437.hpp"
#include "base/write_all.hpp"
#include "console/ending.hpp"
#include "terminal/terminfo.hpp"

namespace qp {
namespace {

// How long the rest of a key's sequence may take to follow its Esc; after it, Esc is a key.
constexpr std::chrono::milliseconds EscapeWait{25};
// One read takes what a terminal's input buffer holds.
constexpr std::size_t ReadSize = 4096;
// The steps of long work between two readings of the clock.
constexpr long StepsPerClockReading = 16;

// The shapes of the cursor that the Ss capability sets (those of DECSCUSR).
constexpr int BlockCursor = 2;
constexpr int BarCursor = 6;

// Terminal types whose keys other terminals send too, whatever TERM says: xterm's function
// keys, keypad and Ctrl-End, tmux's Home and End, and those of rxvt and the Linux console.
// Their entries are read the first time a sequence arrives that the terminal's own lacks.
constexpr const char* AliasTypes[] = {"xterm", "tmux", "rxvt", "linux"};

// Terminal types that nearly every machine describes: the first one installed is suggested for a
// type that is not. The distribution's package that describes many more.
constexpr const char* UsualTypes[] = {"xterm-256color", "xterm", "vt100"};
constexpr std::string_view MoreTypesPackage = "ncurses-term";

// The first of the usual types that an installed entry describes, or nullptr.
const char* InstalledUsualType(int fd) {
  for (const char* type : UsualTypes)
    if (TerminfoEntry::Read(type, fd)) return type;
  return nullptr;
}

// What the ways out that do not pass the destructor (a crash, exit) need in order to restore
// the terminal, kept where a signal handler reaches it through async-signal-safe calls.
struct Restoring {
  int inputFd = -1;
  bool hasModes = false;  // the modes were read, and are changed
  termios modes{};        // the modes the terminal was found in
  int outputFd = -1;
  std::array<char, 512> leave{};  // the bytes that leave full-screen mode
  std::size_t leaveLength = 0;
};
Restoring restoring;
volatile std::sig_atomic_t armed = 0;      // a terminal is open and changed
volatile std::sig_atomic_t resized = 0;    // SIGWINCH came since the size was last taken
volatile std::sig_atomic_t stopAsked = 0;  // SIGTSTP came: the program is to suspend itself
volatile std::sig_atomic_t continued = 0;  // SIGCONT came: the terminal is to be taken back

constexpr std::array FatalSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
std::array<struct sigaction, FatalSignals.size()> formerFatalActions;
// Signals whose handlers only note them, as the ending signals' do (ending.cpp).
constexpr std::array NotedSignals = {SIGWINCH, SIGTSTP, SIGCONT};
std::array<struct sigaction, NotedSignals.size()> formerNotedActions;

void LeaveFullScreen() {
  if (!armed) return;
  armed = 0;
  // A write that fails finds the terminal gone; its hang-up ends the program.
  WriteAll(restoring.outputFd, {restoring.leave.data(), restoring.leaveLength});
  if (restoring.hasModes) tcsetattr(restoring.inputFd, TCSADRAIN, &restoring.modes);
}

// A crash must not leave the user's terminal raw, silent and on the alternate screen; the
// signal then takes its default course, core dump included.
extern "C" void LeaveOnFatalSignal(int number) {
  LeaveFullScreen();
  std::signal(number, SIG_DFL);
  std::raise(number);
}

extern "C" void LeaveAtExit() {
  LeaveFullScreen();
}

extern "C" void NoteSignal(int number) {
  if (number == SIGWINCH) resized = 1;
  if (number == SIGTSTP) stopAsked = 1;
  if (number == SIGCONT) continued = 1;
}

// poll under `mask`: waits for the input at most `wait` milliseconds, for ever when negative.
int WaitForInput(pollfd& input, int wait, const sigset_t* mask) {
  const timespec limit{wait / 1000, wait % 1000 * 1'000'000L};
  return ::ppoll(&input, 1, wait < 0 ? nullptr : &limit, mask);
}

// Milliseconds of a clock that costs next to nothing to read, for what is done millions of
// times; its steps of a few milliseconds do not matter there.
long CoarseMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1'000'000L;
}

void PrepareGlyphs(bool unicode, Glyphs& glyphs) {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    char32_t glyph = unicode ? UnicodeOf(c) : static_cast<char32_t>(AsciiStandIn(c));
    // A glyph the locale would draw wider or narrower than one cell would shift the rest of
    // its row, so such a glyph gives way to its look-alike.
    if (wcwidth(static_cast<wchar_t>(glyph)) != 1) glyph = static_cast<char32_t>(AsciiStandIn(c));
    glyphs[code] = Utf8BytesOf(glyph);
  }
}

// The modes the terminal is in, to be restored on the way out.
void TakeModes(int fd) {
  restoring.inputFd = fd;
  restoring.hasModes = tcgetattr(fd, &restoring.modes) == 0;
}

// Raw mode: every byte as it is typed, nothing echoed or turned into a signal (Ctrl-C and
// the suspend key are keys); a read returns at once with what has arrived, the waiting is
// done with poll.
void EnterRawMode() {
  if (!restoring.hasModes) return;
  termios raw = restoring.modes;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(restoring.inputFd, TCSADRAIN, &raw);
}

void CatchSignals() {
  static bool exitHookSet = false;
  if (!exitHookSet) exitHookSet = std::atexit(LeaveAtExit) == 0;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = LeaveOnFatalSignal;
  for (std::size_t i = 0; i < FatalSignals.size(); ++i)
    sigaction(FatalSignals[i], &action, &formerFatalActions[i]);
  // No SA_RESTART: a wait for a key is cut short, and the signal is dealt with at once.
  action.sa_handler = NoteSignal;
  for (std::size_t i = 0; i < NotedSignals.size(); ++i)
    sigaction(NotedSignals[i], &action, &formerNotedActions[i]);
}

void ReleaseSignals() {
  for (std::size_t i = 0; i < FatalSignals.size(); ++i)
    sigaction(FatalSignals[i], &formerFatalActions[i], nullptr);
  for (std::size_t i = 0; i < NotedSignals.size(); ++i)
    sigaction(NotedSignals[i], &formerNotedActions[i], nullptr);
}

}  // namespace

std::string UndescribedTypeMessage(std::string_view type, const char* installed) {
  const std::string suggested = installed ? "try TERM=" + std::string(installed) : "";
  if (type.empty()) return "no terminal type is set in TERM" + (installed ? "; " + suggested : "");
  return "no terminfo description of the terminal type " + std::string(type) + " is installed; " +
         (installed ? suggested + ", or install" : "install") + " the package " +
         std::string(MoreTypesPackage) + " for many more types";
}

Terminal::Terminal(const TerminalOptions& options)
    : output_(options.output ? options.output : stdout), beforeWait_(options.beforeWait) {
  if (armed) throw TerminalError("a terminal is already open");
  unicode_ = LocaleIsUtf8();
  inputFd_ = fileno(options.input ? options.input : stdin);
  outputFd_ = fileno(output_);
  const char* type = options.type ? options.type : std::getenv("TERM");
  const std::string typeName = type ? type : "";
  entry_ = TerminfoEntry::Read(options.type, outputFd_);
  if (!entry_) throw TerminalError(UndescribedTypeMessage(typeName, InstalledUsualType(outputFd_)));
  if (!isatty(inputFd_)) throw TerminalError("standard input is not a terminal");
  if (!isatty(outputFd_)) throw TerminalError("standard output is not a terminal");
  // A full-screen editor on a terminal that can do neither would print its screens one after
  // the other, unreadable.
  if (entry_->Find("cup") == nullptr || entry_->Find("clear") == nullptr)
    throw TerminalError("the terminal of type " + typeName +
                        " cannot place the cursor or clear the screen");
  cursorShape_ = entry_->Find("Se") != nullptr ? entry_->Find("Ss") : nullptr;
  PrepareGlyphs(unicode_, glyphs_);
  renderer_ = std::make_unique<Renderer>(*entry_, glyphs_);
  decoder_.LearnOnDemand([fd = outputFd_](KeyDecoder& decoder) {
    for (const char* type : AliasTypes)
      if (const auto entry = TerminfoEntry::Read(type, fd)) LearnKeys(decoder, *entry);
  });

  restoring.outputFd = outputFd_;
  restoring.leaveLength = 0;
  TakeModes(inputFd_);
  EnterRawMode();
  CatchSignals();
  armed = 1;
  open_ = true;
  TakeSize();
  quietSince_ = CoarseMilliseconds();
}

Terminal::~Terminal() {
  Close();
}

// The size the terminal says it has, else the one its entry gives.
void Terminal::TakeSize() {
  resized = 0;
  winsize size{};
  int height = entry_->Number("lines");
  int width = entry_->Number("cols");
  if (ioctl(outputFd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    height = size.ws_row;
    width = size.ws_col;
  }
  height_ = height;
  width_ = width;
  if (entered_) PrepareLeaving(BottomRow());
}

int Terminal::BottomRow() const {
  return std::max(height_ - 1, 0);
}

// Full-screen mode is left with the cursor in column 1 of `row` (from 0), mostly the bottom
// row, so that the shell goes on below, with the cursor as the terminal's own.
void Terminal::PrepareLeaving(int row) {
  const std::string leave = entry_->Control("cup", row, 0) +
                            (cursorShape_ ? entry_->Control("Se") : "") + entry_->Control("cnorm") +
                            entry_->Control("rmkx") + entry_->Control("rmcup");
  restoring.leaveLength = 0;
  if (leave.size() > restoring.leave.size()) return;
  std::copy(leave.begin(), leave.end(), restoring.leave.begin());
  restoring.leaveLength = leave.size();
}

bool Terminal::ReadInput() {
  std::array<char, ReadSize> bytes;
  const ssize_t got = ::read(inputFd_, bytes.data(), bytes.size());
  if (got <= 0) return false;
  // The keys are learnt once there is something to decode, not before the first screen.
  if (!keysLearnt_) {
    LearnKeys(decoder_, *entry_);
    keysLearnt_ = true;
  }
  decoder_.Take({bytes.data(), static_cast<std::size_t>(got)});
  arrival_ = Clock::now();
  return true;
}

bool Terminal::EscapeWaitOver() const {
  return decoder_.StartsWithEscape() && Clock::now() - arrival_ >= EscapeWait;
}

// The next key of what has arrived. The terminal's suspend key suspends the program, as the
// terminal's own line editing would.
Key Terminal::Decoded() {
  Key key = decoder_.Next(EscapeWaitOver());
  const cc_t suspendKey = restoring.modes.c_cc[VSUSP];
  if (restoring.hasModes && suspendKey != _POSIX_VDISABLE && key == Key(1, CharOf(suspendKey))) {
    Suspend();
    return {};
  }
  return key;
}

// What has arrived is read only when it holds no key.
Key Terminal::TakeKey() {
  Key key = Decoded();
  if (key.empty() && ReadInput()) key = Decoded();
  return key;
}

Key Terminal::Poll() {
  if (!open_) return {};
  Suspended();
  if (next_.empty()) next_ = TakeKey();
  if (!next_.empty()) quietSince_ = CoarseMilliseconds();
  return std::exchange(next_, Key{});
}

// No poll comes before a pause: a key typed ahead cuts it short before anything is shown.
void Terminal::Pause(Screen& screen, std::chrono::milliseconds moment) {
  if (open_ && next_.empty()) next_ = TakeKey();
  AwaitKey(screen, moment);
}

void Terminal::AwaitKey(Screen& screen, std::chrono::milliseconds patience) {
  // A key that came during the last wait is taken at once. Other typed-ahead keys were read by
  // the Poll that comes before every wait, and are handled before anything is shown: the
  // screen they lead to is the one worth drawing.
  if (!open_ || !next_.empty()) return;
  // From this last look on, an ending signal waits for the wait, which lets it in at once: one
  // that comes while the screen is drawn must not leave the program asleep until the next key.
  const EndingSignalsHeld held;
  if (EndingSignal() != 0) return;
  // A wait with a time limit is a beat of a flickering marker.
  const bool marker = patience.count() >= 0;
  Show(screen, marker);
  if (beforeWait_) beforeWait_();
  const Clock::time_point deadline = Clock::now() + patience;
  for (;;) {
    int wait = -1;
    const Clock::time_point now = Clock::now();
    if (patience.count() >= 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
      if (left.count() <= 0) return;
      wait = static_cast<int>(left.count());
    }
    if (decoder_.StartsWithEscape()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(arrival_ + EscapeWait - now);
      const int escape = static_cast<int>(std::max<long>(left.count(), 0));
      wait = wait < 0 ? escape : std::min(wait, escape);
    }
    // An ending signal, a resize, a suspension or a return from one cuts the wait short.
    pollfd input{inputFd_, POLLIN, 0};
    const int ready = WaitForInput(input, wait, held.WaitingMask());
    if (EndingSignal() != 0) return;
    if (Suspended() || resized) Show(screen, marker);
    const bool read = ready > 0 && ReadInput();
    next_ = Decoded();
    if (!next_.empty()) return;
    if (!entered_) Show(screen, marker);  // the suspend key came
    // Hung up, or readable with nothing to read: the terminal is gone, and every wait would
    // wake at once for ever. The program ends as when the terminal says so with a hang-up.
    if (ready > 0 && ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 || !read)) {
      std::raise(SIGHUP);
      return;
    }
  }
}

// Long work shows its progress, and the screen it has come to after a suspension. A step of it
// can take a few nanoseconds, as long as reading the clock: the clock is read every few steps.
void Terminal::ShowProgress(Screen& screen) {
  if (!open_) return;
  const bool due = ++progressSteps_ % StepsPerClockReading == 0 &&
                   CoarseMilliseconds() - quietSince_ >= ShowEvery.count();
  if (Suspended() || resized || due) Show(screen);
}

// Suspends the program when SIGTSTP asked for it, and takes the terminal back when SIGCONT
// says that it was stopped from outside. True when the screen is to be drawn anew.
bool Terminal::Suspended() {
  if (stopAsked) {
    Suspend();
    return true;
  }
  if (!continued) return false;
  continued = 0;
  // The shell may have set its own modes meanwhile; those the terminal was found in stay.
  EnterRawMode();
  entered_ = false;
  return true;
}

// The terminal is restored and the program stopped, as terminal programs are; once it is
// continued, the terminal is taken again in the modes the shell hands back, and everything
// is drawn anew.
void Terminal::Suspend() {
  LeaveFullScreen();
  struct sigaction stopping {};
  stopping.sa_handler = SIG_DFL;
  sigemptyset(&stopping.sa_mask);
  struct sigaction noting {};
  sigaction(SIGTSTP, &stopping, &noting);
  stopAsked = 0;
  std::raise(SIGTSTP);  // the program stops here until SIGCONT
  sigaction(SIGTSTP, &noting, nullptr);
  continued = 0;
  TakeModes(inputFd_);
  EnterRawMode();
  armed = 1;
  entered_ = false;
  resized = 1;  // the terminal may have changed size meanwhile
}

void Terminal::Show(Screen& screen, bool hideCursor) {
  if (!open_) return;
  screen.Settle();
  update_.clear();
  if (resized) {
    TakeSize();
    renderer_->Forget();
  }
  if (!entered_) {
    update_ += entry_->Control("smcup");
    update_ += entry_->Control("smkx");
    entered_ = true;
    lookShown_ = false;
    renderer_->Forget();
    PrepareLeaving(BottomRow());
  }
  view_ = ViewOf(height_, width_, screen.CursorRow(), screen.CursorColumn(), view_);
  // A hidden cursor goes before the drawing, so that it is not seen on its way; one shown
  // again comes after it, where the cursor stands.
  const bool hidden = hideCursor && !entry_->Control("civis").empty();
  const Look look = hidden                                  ? Look::Hidden
                    : screen.Shape() == CursorShape::Insert ? Look::Insert
                                                            : Look::Overwrite;
  const bool lookChanges = !lookShown_ || look != look_;
  if (hidden && lookChanges) update_ += LookSequence(look);
  renderer_->Render(screen, view_, !hidden, update_);
  if (!hidden && lookChanges) update_ += LookSequence(look);
  look_ = look;
  lookShown_ = true;
  // A burst of beeps rings once: the terminal would queue every one of them.
  if (const Sounds sounds = screen.TakeSounds(); sounds.beeps + sounds.twoToneBeeps > 0)
    update_ += entry_->Control("bel");
  WriteAll(outputFd_, update_);
  screen.MarkShown();
  quietSince_ = CoarseMilliseconds();
}

// Where the entry can set the cursor's shape, inserting shows a bar and overwriting a block;
// elsewhere inserting shows the cursor very visible, overwriting as usual.
std::string Terminal::LookSequence(Look look) const {
  if (look == Look::Hidden) return entry_->Control("civis");
  const bool inserting = look == Look::Insert;
  if (cursorShape_ == nullptr) return entry_->Control(inserting ? "cvvis" : "cnorm");
  const std::string visible =
      !lookShown_ || look_ == Look::Hidden ? entry_->Control("cnorm") : std::string();
  return visible + entry_->Fill(cursorShape_, inserting ? BarCursor : BlockCursor);
}

void Terminal::Close() {
  if (!open_) return;
  LeaveFullScreen();
  ReleaseSignals();
  open_ = false;
  next_.clear();
}

// A terminal with an alternate screen goes back to the shell's screen, on which the last screen
// is then printed. One without shows the console on the shell's screen itself: there it stays as
// it stood, and the shell goes on below its last row in use, so that nothing shows twice.
void Terminal::CloseShowing(Screen& screen) {
  if (open_ && entered_ && entry_->Find("smcup") == nullptr) {
    Show(screen);
    LeaveInPlace(screen);
    return;
  }
  Close();
  std::vector<std::string> lines;
  for (int row = 1; row <= Screen::Rows; ++row) {
    std::string codes = screen.Row(row);
    codes.erase(codes.find_last_not_of(std::string_view(" \0", 2)) + 1);
    std::string line;
    for (char c : codes)
      line += glyphs_[CodeOf(c)];
    lines.push_back(std::move(line));
  }
  while (!lines.empty() && lines.back().empty())
    lines.pop_back();
  for (const std::string& line : lines) {
    std::fwrite(line.data(), 1, line.size(), output_);
    std::fputc('\n', output_);
  }
  std::fflush(output_);
}

void Terminal::LeaveInPlace(const Screen& screen) {
  int last = -1;  // the terminal's last row (from 0) that shows some of the console, if any
  for (int row = 0; row < view_.rows; ++row)
    if (screen.Row(view_.top + row).find_last_not_of(std::string_view(" \0", 2)) !=
        std::string::npos)
      last = row;
  // The notice that the terminal is too small belongs to the full-screen mode.
  if (view_.notice)
    WriteAll(outputFd_, entry_->Control("cup", view_.rows, 0) + entry_->Control("el"));
  PrepareLeaving(std::max(last, 0));
  Close();
  if (last < 0) return;
  std::fputc('\n', output_);
  std::fflush(output_);
}

}  // namespace qp
