// A digest of a file's bytes, to tell a file that changed from one that did not where its size
// and times cannot: 64 bits of FNV-1a, cheap enough for the 4 MiB a load reads at the most.
#pragma once

#include <cstdint>
#include <string_view>

namespace qp {

class Digest {
 public:
  void Add(std::string_view bytes) {
    for (const char c : bytes)
      value_ = (value_ ^ static_cast<unsigned char>(c)) * Prime;
  }
  std::uint64_t Value() const { return value_; }

 private:
  static constexpr std::uint64_t Prime = 0x100000001b3;
  std::uint64_t value_ = 0xcbf29ce484222325;  // the digest of no bytes
};

}  // namespace qp
