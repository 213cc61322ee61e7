#include "shared/ByteWriter.h"

#include <bit>

namespace qor {

void ByteWriter::PutF32(float value) { PutU32(std::bit_cast<uint32_t>(value)); }

void ByteWriter::PutF64(double value) { PutU64(std::bit_cast<uint64_t>(value)); }

void ByteWriter::PutString(std::string_view text) {
  PutU16(static_cast<uint16_t>(text.size()));
  PutBytes(text);
}

}  // namespace qor
