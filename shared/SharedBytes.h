#pragma once
// Bytes held by several owners at once and never changed: a resource file read once from the cache is the same
// buffer in every manifest entry that names its digest, in the script host and in the pages' file map.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace qor {

class SharedBytes {
 public:
  SharedBytes() = default;
  SharedBytes(std::string bytes) : bytes_(std::make_shared<const std::string>(std::move(bytes))) {}
  SharedBytes(const char* text) : SharedBytes(std::string(text)) {}

  const std::string& str() const { return bytes_ != nullptr ? *bytes_ : Empty(); }
  operator std::string_view() const { return str(); }
  const char* data() const { return str().data(); }
  size_t size() const { return str().size(); }
  bool empty() const { return size() == 0; }
  // The same buffer, not only the same bytes.
  bool SharesBufferWith(const SharedBytes& other) const { return bytes_ != nullptr && bytes_ == other.bytes_; }

  friend bool operator==(const SharedBytes& bytes, std::string_view text) { return bytes.str() == text; }

 private:
  static const std::string& Empty() {
    static const std::string empty;
    return empty;
  }

  std::shared_ptr<const std::string> bytes_;
};

}  // namespace qor
