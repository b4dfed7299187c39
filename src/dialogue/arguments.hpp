// The command line, answered before the terminal is touched: the file to open, the folders or
// disk images of the drives, the form of the texts, or one of the two questions about the
// program.
//
//   ProgramVersion    the version, as the build names it
//   DriveFolders      the folders or disk images drives A: and B: are mapped to
//   Invocation        what the command line asks for: the editor, or a text and a status
//   ParseArguments    the invocation the arguments that follow the program's name make
//   ParseCommandLine  the invocation of the program's own command line and environment; prints
//                     its text when the editor is not to run
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "services/text_format.hpp"

namespace qp {

extern const std::string_view ProgramVersion;

// Folders or disk images as given; an empty one leaves its drive where it is by default (A: the
// working directory, B: the home directory).
struct DriveFolders {
  std::string a;  // drive A:
  std::string b;  // drive B:
};

struct Invocation {
  bool runEditor = true;         // the editor runs; otherwise the text is printed and it ends
  std::string text;              // printed when the editor does not run: usage, version, fault
  bool toStandardError = false;  // a misuse is answered on standard error
  int status = 0;                // the exit status: 0, or 2 for a misuse
  std::string file;              // the file to open at the start, as given; empty: none
  DriveFolders drives;           // where the drives are, the options' over the environment's
  FormChoice formChoice;         // the line ends and encoding every text is saved in; unset: found
};

// `environment` holds the mappings of QP_DRIVE_A and QP_DRIVE_B. A mapping that names neither
// a folder nor a disk image that mtools can read is a misuse.
Invocation ParseArguments(std::span<const std::string_view> arguments,
                          const DriveFolders& environment = {});
Invocation ParseCommandLine(int argc, const char* const argv[]);

}  // namespace qp
