#pragma once
// Growing little-endian message builder.

#include <cstdint>
#include <string_view>
#include <vector>

namespace qor {

class ByteWriter {
 public:
  void PutU8(uint8_t value) { bytes_.push_back(value); }
  void PutU16(uint16_t value) { PutRaw(value); }
  void PutU32(uint32_t value) { PutRaw(value); }
  void PutU64(uint64_t value) { PutRaw(value); }
  void PutI8(int8_t value) { PutU8(static_cast<uint8_t>(value)); }
  void PutI16(int16_t value) { PutRaw(static_cast<uint16_t>(value)); }
  void PutI32(int32_t value) { PutRaw(static_cast<uint32_t>(value)); }
  void PutI64(int64_t value) { PutRaw(static_cast<uint64_t>(value)); }
  void PutF32(float value);
  void PutF64(double value);
  // Raw bytes, no length.
  void PutBytes(std::string_view bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
  // A u16 length and the bytes; the caller keeps the text within 65535 bytes.
  void PutString(std::string_view text);

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t>& bytes() { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  template <typename T>
  void PutRaw(T value) {
    for (size_t i = 0; i < sizeof(T); ++i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }

  std::vector<uint8_t> bytes_;
};

}  // namespace qor
