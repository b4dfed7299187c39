// Keeping the text when the program ends without the user's leave (the break key of a line
// read, a signal: the terminal closed, the system asking the program to stop), or when the
// user says it was saved while it was not.
//
//   RescueText  unless the text is empty or has not changed since it was last loaded or saved,
//               writes it to a new .SAV file: beside the file it was loaded from or saved to,
//               else QP.SAV on drive A:, on drive B:, else in the user's temporary folder or
//               the system's; notes the file, or that no place took it, in the editor's Rescues
#pragma once

#include "core/editor.hpp"

namespace qp {

void RescueText(Editor& editor);

}  // namespace qp
