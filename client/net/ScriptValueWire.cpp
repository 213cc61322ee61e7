#include "client/net/ScriptValueWire.h"

#include <algorithm>
#include <string_view>

namespace qor {
namespace {

enum WireTag : uint8_t { kNil = 0, kFalse = 1, kTrue = 2, kNumber = 3, kString = 4, kTable = 5 };

}  // namespace

void WriteScriptValue(ByteWriter& writer, const ScriptValue& value) {
  switch (value.index()) {
    case 1:
      writer.PutU8(value.AsBool() ? kTrue : kFalse);
      return;
    case 2:
      writer.PutU8(kNumber);
      writer.PutF64(value.AsNumber());
      return;
    case 3: {
      writer.PutU8(kString);
      const std::string& text = value.AsString();
      writer.PutString(std::string_view(text).substr(0, kMaxWireStringBytes));
      return;
    }
    case 4: {
      writer.PutU8(kTable);
      const ScriptValue::Table* table = value.TableRef().get();
      const size_t count = table == nullptr ? 0 : std::min(table->size(), kMaxTablePairs);
      writer.PutU16(static_cast<uint16_t>(count));
      for (size_t i = 0; i < count; ++i) {
        WriteScriptValue(writer, (*table)[i].first);
        WriteScriptValue(writer, (*table)[i].second);
      }
      return;
    }
    default:
      writer.PutU8(kNil);
      return;
  }
}

bool WriteScriptValueList(ByteWriter& writer, const ScriptValues& values) {
  if (values.size() > 255) return false;
  writer.PutU8(static_cast<uint8_t>(values.size()));
  for (const ScriptValue& value : values) WriteScriptValue(writer, value);
  return true;
}

ScriptValue ReadScriptValue(ByteReader& reader, int depth) {
  if (reader.remaining() < 1) {
    reader.Fail();
    return {};
  }
  switch (reader.ReadU8()) {
    case kNil:
      return {};
    case kFalse:
      return ScriptValue(false);
    case kTrue:
      return ScriptValue(true);
    case kNumber:
      return ScriptValue(reader.ReadF64());
    case kString:
      return ScriptValue(reader.ReadString(kMaxWireStringBytes));
    case kTable: {
      const uint16_t count = reader.ReadU16();
      if (!reader.ok() || depth > kMaxTableDepth - 1 || count > kMaxTablePairs) {
        reader.Fail();
        return {};
      }
      auto table = std::make_shared<ScriptValue::Table>();
      table->reserve(std::min<size_t>(count, reader.remaining() / 2));
      for (uint16_t i = 0; i < count && reader.ok(); ++i) {
        ScriptValue key = ReadScriptValue(reader, depth + 1);
        if (!reader.ok()) break;
        ScriptValue item = ReadScriptValue(reader, depth + 1);
        if (!reader.ok()) break;
        table->emplace_back(std::move(key), std::move(item));
      }
      return ScriptValue(std::move(table));
    }
    default:
      reader.Fail();
      return {};
  }
}

ScriptValues ReadScriptValueList(ByteReader& reader) {
  const uint8_t count = reader.ReadU8();
  ScriptValues values;
  if (count > kMaxScriptValues) {
    reader.Fail();
    return values;
  }
  for (uint8_t i = 0; i < count && reader.ok(); ++i) values.push_back(ReadScriptValue(reader));
  return values;
}

}  // namespace qor
