/*
 * Repeats the write on whatever is left, moving the offset along because pwrite leaves the
 * descriptor's own position alone.
 */
#include "base/write_all.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace qp {

int WriteAll(int fd, std::string_view bytes, std::optional<off_t> offset) {
  while (!bytes.empty()) {
    const ssize_t written = offset ? ::pwrite(fd, bytes.data(), bytes.size(), *offset)
                                   : ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      if (offset) *offset += written;
    } else if (written == 0) {
      return EIO;
    } else if (errno == EAGAIN) {
      // The result of poll is not needed: whatever ended the wait, the next write shows the state.
      pollfd output{fd, POLLOUT, 0};
      ::poll(&output, 1, -1);
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

}  // namespace qp
