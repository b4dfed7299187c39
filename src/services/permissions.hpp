// What a file is allowed, kept when a new file takes its place.
//
//   KeepPermissions  gives the new file the old one's owner and group (where the process may
//                    set them), its extended attributes and its permissions, POSIX ACL
//                    included, through the libraries that copy them as the system's own tools
//                    do (libattr, libacl). Fails with the write failures where the old file has
//                    an ACL or attributes that the new one cannot take.
#pragma once

#include <sys/stat.h>

#include <filesystem>

namespace qp {

// `status` is the old file's; `fd` and `path` are the new file's.
void KeepPermissions(const std::filesystem::path& old, const struct stat& status, int fd,
                     const std::filesystem::path& path);

}  // namespace qp
