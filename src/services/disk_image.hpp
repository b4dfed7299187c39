// A drive that is a disk image: a raw image of a floppy, or of a hard disk whose first FAT
// partition is used, holding a FAT12, FAT16 or FAT32 file system. Its files are reached through
// mtools (mdir, mcopy, mattrib), each run as a child process with an argument vector, never a
// shell: standard input from /dev/null, standard error kept and never shown, the image and any
// file it reads passed as open descriptors, and a configuration of QP's own, so that no user or
// system configuration of mtools changes what it does.
//
//   FaultOfImage      why a file cannot be a drive: unreadable, no FAT file system, no mtools
//   ImageFolder       the entries of a folder in the image
//   FindInImage       the entry a path in the image names
//   ReadFromImage     the bytes of a file in the image
//   AttributesInImage the attributes of a file in the image that a save keeps or obeys
//   CopyImage         a copy of a whole image, with a reflink where the file system has them
//   PutIntoImage      a file written into an image, with the attributes it had
//
// An image is given as an open descriptor of the image file. Paths in an image are UTF-8, from
// its root, separated by '/', with no "." or ".." in them. Failures throw the codes of
// failure.hpp.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.hpp"

namespace qp {

enum class ImageFault {
  None,        // mtools reads a FAT file system in it
  Unreadable,  // the file cannot be opened for reading
  NotFat,      // mtools finds no FAT file system in it
  NoTools,     // mtools is not installed
};

ImageFault FaultOfImage(const std::filesystem::path& image);

struct ImageEntry {
  std::string name;  // its own name: the long one where it has one, else the short one; UTF-8
  Text shortName;    // its 8.3 name as it stands in the directory, with a dot before any extension
  bool folder = false;  // a folder, not a file
};

// In the directory's order, "." and ".." aside; hidden and system entries only when asked for.
// Fails with 53 when the folder does not exist.
std::vector<ImageEntry> ImageFolder(int image, std::string_view folder, bool hiddenToo);

// The entry whose long or short name, in either case, is the last part of the path; none when
// its folder holds no such entry. Fails with 53 when the folder does not exist.
std::optional<ImageEntry> FindInImage(int image, std::string_view path);

// At most `limit` bytes from the start of the file.
std::string ReadFromImage(int image, std::string_view path, std::size_t limit);

struct ImageAttributes {
  bool readOnly = false;  // the file may not be written
  bool hidden = false;    // no listing shows it
  bool system = false;    // a file of the operating system
};

ImageAttributes AttributesInImage(int image, std::string_view path);

// Makes the empty file `copy` a copy of the image, holes left as holes. Fails with 61 when the
// disk has no room for it.
void CopyImage(int image, int copy);

// Writes the bytes of the file `text` as the file at `path` of the image, in place of any file
// there, and gives it the hidden and system attributes of `kept`.
void PutIntoImage(int image, std::string_view path, int text, const ImageAttributes& kept);

}  // namespace qp
