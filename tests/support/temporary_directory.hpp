// A directory of its own for a test, removed with everything in it when the test ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace qp::test {

// Owns one directory on disk for as long as the object lives. It can't be copied, because the
// first copy destroyed would remove the directory while the other still used it.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    // mkdtemp overwrites the six X's in place, so the template has to be a writable string.
    std::string name = (std::filesystem::temp_directory_path() / "qp-test-XXXXXX").string();
    path_ = ::mkdtemp(name.data());
  }
  ~TemporaryDirectory() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  void Write(const std::string& name, std::string_view bytes) const {
    // The stream is a temporary, so the file is closed, with all bytes handed over, before Write
    // returns.
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::filesystem::path path_;
};

}  // namespace qp::test
