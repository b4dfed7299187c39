// Keeping the text when the program ends without the user's leave: by the break key of a
// line read, or by a signal (the terminal closed, the system asking the program to stop).
//
//   KeepText   writes the text to a new .SAV file beside the file being edited (or QP.SAV on
//              drive A:, then on drive B:) unless it is empty or exactly what was last loaded
//              or saved; gives the file's path, or none
#pragma once

#include <filesystem>
#include <optional>

#include "core/editor.hpp"

namespace qp {

std::optional<std::filesystem::path> KeepText(Editor& editor);

}  // namespace qp
