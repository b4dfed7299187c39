#include "services/permissions.hpp"

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <unistd.h>

#include <cerrno>

#include "services/file_errors.hpp"

namespace qp {

void KeepPermissions(const std::filesystem::path& old, const struct stat& status, int fd,
                     const std::filesystem::path& path) {
  // The owner first: changing it clears the set-user-ID and set-group-ID bits the mode brings.
  // Only the superuser may give a file away, so an ordinary user's new file stays theirs.
  if (::fchown(fd, status.st_uid, status.st_gid) != 0 && errno != EPERM) FailWith(WriteCode, errno);
  // The attributes that the system's copying tools leave to the permissions (the ACL) or skip
  // (/etc/xattr.conf) are left out; the ACL comes with the mode, a file without one getting its
  // mode alone. Either copy passes quietly over what the old file does not have. The mode last,
  // for the set-user-ID, set-group-ID and sticky bits, which the copy of permissions leaves out.
  if (::attr_copy_file(old.c_str(), path.c_str(), nullptr, nullptr) != 0 ||
      ::perm_copy_file(old.c_str(), path.c_str(), nullptr) != 0 ||
      ::fchmod(fd, status.st_mode & 07777) != 0)
    FailWith(WriteCode, errno);
}

}  // namespace qp
