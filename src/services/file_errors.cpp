/*
 * Sorts errno values into the editor's error codes, with one table for reading and one for
 * writing, since the same value can differ between them: EACCES is FileNotFound on reading but
 * WriteProtected on writing. Values not listed become DeviceIoError.
 */
#include "services/file_errors.hpp"

#include <cerrno>

namespace qp {

ErrorCode OpenInputCode(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case EPERM:
      return ErrorCode::FileNotFound;
    case ENAMETOOLONG:
    case ELOOP:
    case EISDIR:
    case EINVAL:
    case ENXIO:
      return ErrorCode::BadFileName;
    default:
      return ErrorCode::DeviceIoError;
  }
}

ErrorCode WriteCode(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ErrorCode::DiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
    case ETXTBSY:
      return ErrorCode::WriteProtected;
    case ENOENT:
    case ENOTDIR:
      return ErrorCode::FileNotFound;
    case ENAMETOOLONG:
    case ELOOP:
    case EISDIR:
    case EINVAL:
      return ErrorCode::BadFileName;
    // Running out of descriptors or links counts as having no room for another file.
    case EMFILE:
    case ENFILE:
    case EMLINK:
      return ErrorCode::DirectoryFull;
    default:
      return ErrorCode::DeviceIoError;
  }
}

[[noreturn]] void FailWith(ErrorCode (*codeOf)(int), int error) {
  Fail(codeOf(error));
}

}  // namespace qp
