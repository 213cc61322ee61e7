// The script-value wire reader over arbitrary bytes; what it accepts must write back to the same bytes.

#include <cstdlib>
#include <cstring>

#include "client/net/ScriptValueWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qor::ByteReader reader(data, size);
  const qor::ScriptValues values = qor::ReadScriptValueList(reader);
  if (!reader.ok()) return 0;
  qor::ByteWriter writer;
  if (!qor::WriteScriptValueList(writer, values)) std::abort();
  // Trailing bytes are not part of the list.
  if (writer.size() != reader.position() || std::memcmp(writer.bytes().data(), data, writer.size()) != 0) {
    // Booleans and nil have one form each; a number's NaN payload and everything else round-trip byte for byte.
    std::abort();
  }
  return 0;
}
