#pragma once
// Bounded little-endian reader over one received message. The first read that does not fit,
// or a refused string, clears ok for good; a message is acted on only when ok survives its last field.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qor {

class ByteReader {
 public:
  ByteReader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}

  uint8_t ReadU8() { return ReadRaw<uint8_t>(); }
  uint16_t ReadU16() { return ReadRaw<uint16_t>(); }
  uint32_t ReadU32() { return ReadRaw<uint32_t>(); }
  uint64_t ReadU64() { return ReadRaw<uint64_t>(); }
  int8_t ReadI8() { return static_cast<int8_t>(ReadRaw<uint8_t>()); }
  int16_t ReadI16() { return static_cast<int16_t>(ReadRaw<uint16_t>()); }
  int32_t ReadI32() { return static_cast<int32_t>(ReadRaw<uint32_t>()); }
  int64_t ReadI64() { return static_cast<int64_t>(ReadRaw<uint64_t>()); }
  float ReadF32();
  double ReadF64();

  // A u16 length and that many bytes. Refused (empty, ok cleared) when ok is already false,
  // the length exceeds maxLength or the bytes are not there; the length stays consumed.
  std::string ReadString(size_t maxLength);

  // Exactly `count` raw bytes, or empty with ok cleared and the position kept.
  std::string ReadBytes(size_t count);
  // The same into `out`, which is left as it is when they are not there.
  void ReadInto(void* out, size_t count);

  bool ok() const { return ok_; }
  size_t position() const { return position_; }
  size_t size() const { return size_; }
  size_t remaining() const { return size_ - position_; }
  void Fail() { ok_ = false; }

 private:
  template <typename T>
  T ReadRaw() {
    if (remaining() < sizeof(T)) {
      ok_ = false;
      return 0;
    }
    T value = 0;
    for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(data_[position_ + i]) << (8 * i));
    position_ += sizeof(T);
    return value;
  }

  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
  bool ok_ = true;
};

}  // namespace qor
