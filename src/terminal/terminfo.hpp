// A terminal type's entry of the terminfo database, read with libtinfo. Every escape sequence
// the terminal part writes, and every key sequence it reads, comes from such an entry and is
// reached by its terminfo name ("cup", "kcuu1", ...).
//
//   TerminfoEntry one entry, read once and asked by name
//   Read          the entry of a type; nothing when the database does not know the type
//   Flag, Number  a boolean or numeric capability; false, or -1, when the entry lacks it
//   KeySequence   what a key sends, as the entry has it; empty when the entry lacks it
//   Control       an output sequence, its parameters filled in and its padding resolved;
//                 empty when the entry lacks it
//   Find, Fill    the same in two steps, for a sequence filled in again and again: the entry's
//                 text of it (nullptr when the entry lacks it), then that text filled in
#pragma once

#include <memory>
#include <string>

namespace qp {

class TerminfoEntry {
 public:
  // `fd` is the terminal the entry is for, asked for its speed; -1 for none.
  static std::unique_ptr<TerminfoEntry> Read(const char* type, int fd);
  ~TerminfoEntry();
  TerminfoEntry(const TerminfoEntry&) = delete;
  TerminfoEntry& operator=(const TerminfoEntry&) = delete;

  bool Flag(const char* name) const;
  int Number(const char* name) const;
  std::string KeySequence(const char* name) const;
  std::string Control(const char* name) const;
  std::string Control(const char* name, int first, int second = 0) const;
  const char* Find(const char* name) const;
  std::string Fill(const char* found, int first, int second = 0) const;

 private:
  explicit TerminfoEntry(void* terminal) : terminal_(terminal) {}
  void* terminal_;  // the library's TERMINAL, kept out of this header with its macros
};

}  // namespace qp
