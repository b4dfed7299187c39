// Writing the whole of a buffer to a file descriptor.
//
//   WriteAll  writes every byte, through interrupted and short writes, at `offset` when one is
//             given or else at the descriptor's own position; a descriptor that would block is
//             waited for. Gives 0, or the error of the write that failed (EIO for a write that
//             took nothing). Safe to call from a signal handler.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string_view>

namespace qp {

int WriteAll(int fd, std::string_view bytes, std::optional<off_t> offset = std::nullopt);

}  // namespace qp
