#include "shared/ByteReader.h"

#include <bit>
#include <cstring>

namespace qor {

float ByteReader::ReadF32() { return std::bit_cast<float>(ReadU32()); }

double ByteReader::ReadF64() { return std::bit_cast<double>(ReadU64()); }

std::string ByteReader::ReadString(size_t maxLength) {
  const uint16_t length = ReadU16();
  if (!ok_ || length > maxLength || remaining() < length) {
    ok_ = false;
    return {};
  }
  std::string text(reinterpret_cast<const char*>(data_ + position_), length);
  position_ += length;
  return text;
}

std::string ByteReader::ReadBytes(size_t count) {
  if (remaining() < count) {
    ok_ = false;
    return {};
  }
  std::string bytes(reinterpret_cast<const char*>(data_ + position_), count);
  position_ += count;
  return bytes;
}

void ByteReader::ReadInto(void* out, size_t count) {
  if (remaining() < count) {
    ok_ = false;
    return;
  }
  std::memcpy(out, data_ + position_, count);
  position_ += count;
}

}  // namespace qor
