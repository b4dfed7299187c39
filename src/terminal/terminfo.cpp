#include "terminal/terminfo.hpp"

#include <cstring>

// <term.h> defines macros with everyday names (lines, columns, ...): it comes last, and this is
// the only file that includes it.
#include <term.h>

namespace qp {
namespace {

// tputs hands the bytes it resolves to a function without context: the text being built.
std::string* resolving = nullptr;

extern "C" int AppendResolved(int byte) {
  resolving->push_back(static_cast<char>(byte));
  return byte;
}

// Padding ($<5>) becomes what the terminal's speed and flow control ask for, mostly nothing;
// a sequence without any is taken as it is.
std::string Resolved(const char* sequence) {
  if (std::strstr(sequence, "$<") == nullptr) return sequence;
  std::string bytes;
  resolving = &bytes;
  tputs(sequence, 1, AppendResolved);
  resolving = nullptr;
  return bytes;
}

}  // namespace

std::unique_ptr<TerminfoEntry> TerminfoEntry::Read(const char* type, int fd) {
  TERMINAL* const former = cur_term;
  int status = 0;
  const bool read = setupterm(type, fd, &status) == 0 && status == 1;  // 0: OK
  // setupterm makes the entry it reads the library's current one; the former one is made
  // current again, every call naming the entry it asks.
  TERMINAL* const entry = set_curterm(former);
  if (!read) return nullptr;
  return std::unique_ptr<TerminfoEntry>(new TerminfoEntry(entry));
}

TerminfoEntry::~TerminfoEntry() {
  TERMINAL* const former = cur_term;
  del_curterm(static_cast<TERMINAL*>(terminal_));
  if (former != terminal_) set_curterm(former);
}

bool TerminfoEntry::Flag(const char* name) const {
  set_curterm(static_cast<TERMINAL*>(terminal_));
  return tigetflag(name) > 0;
}

int TerminfoEntry::Number(const char* name) const {
  set_curterm(static_cast<TERMINAL*>(terminal_));
  const int number = tigetnum(name);
  return number >= 0 ? number : -1;
}

// The entry's string, or nullptr; tigetstr answers (char*)-1 for a name that is no string.
const char* TerminfoEntry::Find(const char* name) const {
  set_curterm(static_cast<TERMINAL*>(terminal_));
  const char* sequence = tigetstr(name);
  if (sequence == reinterpret_cast<const char*>(-1) || sequence == nullptr || *sequence == '\0')
    return nullptr;
  return sequence;
}

std::string TerminfoEntry::KeySequence(const char* name) const {
  const char* sequence = Find(name);
  return sequence ? sequence : "";
}

std::string TerminfoEntry::Control(const char* name) const {
  const char* sequence = Find(name);
  return sequence ? Resolved(sequence) : "";
}

std::string TerminfoEntry::Control(const char* name, int first, int second) const {
  return Fill(Find(name), first, second);
}

std::string TerminfoEntry::Fill(const char* found, int first, int second) const {
  if (found == nullptr) return "";
  // The library keeps what it learns of a sequence with the entry that is current.
  set_curterm(static_cast<TERMINAL*>(terminal_));
  const char* filled = tiparm(found, first, second);
  return filled ? Resolved(filled) : "";
}

}  // namespace qp
