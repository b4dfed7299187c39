// Work run in a child process of its own: as another user, or to be ended by a signal midway.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>

namespace qp::test {

// A user and group for work that must not run as root.
struct User {
  uid_t uid;
  gid_t gid;
};

// Runs `work` in a child process, as `user` when one is given; gives the child's status as
// waitpid has it: an exit with 0 when the work returned, 1 when it threw.
inline int InChild(const std::function<void()>& work, std::optional<User> user = std::nullopt) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (user &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(user->gid, user->gid, user->gid) != 0 ||
         ::setresuid(user->uid, user->uid, user->uid) != 0))
      std::_Exit(2);
    try {
      work();
    } catch (...) {
      std::_Exit(1);
    }
    std::_Exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

}  // namespace qp::test
