#include "tests/peers/game_server/GameServerWire.h"

#include <cstring>
#include <string>

#include "tests/support/ReferenceSha256.h"

namespace qor::test::wire {

Bytes& Bytes::U8(uint8_t v) {
  data.push_back(v);
  return *this;
}
Bytes& Bytes::U16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
Bytes& Bytes::U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
Bytes& Bytes::U64(uint64_t v) { return U32(static_cast<uint32_t>(v)).U32(static_cast<uint32_t>(v >> 32)); }
Bytes& Bytes::F32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return U32(bits);
}
Bytes& Bytes::F64(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  return U64(bits);
}
Bytes& Bytes::Str(const std::string& s) {
  U16(static_cast<uint16_t>(s.size()));
  return Raw(s);
}
Bytes& Bytes::Raw(const std::string& s) {
  data.insert(data.end(), s.begin(), s.end());
  return *this;
}

Value Nil() { return Value{}; }
Value Bool(bool b) { return Value{b}; }
Value Num(double d) { return Value{d}; }
Value Text(std::string s) { return Value{std::move(s)}; }
Value Table(std::vector<std::pair<Value, Value>> items) {
  auto pairs = std::make_shared<Value::Pairs>();
  pairs->items = std::move(items);
  return Value{pairs};
}

void PutValue(Bytes& out, const Value& value) {
  if (std::holds_alternative<bool>(value.v)) {
    out.U8(std::get<bool>(value.v) ? 2 : 1);
  } else if (std::holds_alternative<double>(value.v)) {
    out.U8(3).F64(std::get<double>(value.v));
  } else if (std::holds_alternative<std::string>(value.v)) {
    out.U8(4).Str(std::get<std::string>(value.v));
  } else if (std::holds_alternative<std::shared_ptr<Value::Pairs>>(value.v)) {
    const auto& pairs = std::get<std::shared_ptr<Value::Pairs>>(value.v)->items;
    out.U8(5).U16(static_cast<uint16_t>(pairs.size()));
    for (const auto& [key, item] : pairs) {
      PutValue(out, key);
      PutValue(out, item);
    }
  } else {
    out.U8(0);
  }
}

void PutValues(Bytes& out, const std::vector<Value>& values) {
  out.U8(static_cast<uint8_t>(values.size()));
  for (const Value& value : values) PutValue(out, value);
}

std::vector<uint8_t> BuildWelcome(const Welcome& w) {
  Bytes b;
  b.U8(3).U16(w.id).U8(w.season).U8(w.traffic).U8(w.police).Str(w.weather);
  b.U8(w.showNames).U8(w.showHealthBars).U8(w.movementLimit);
  return b.data;
}

std::vector<uint8_t> BuildReject(const std::string& reason) { return Bytes().U8(4).Str(reason).data; }

std::vector<uint8_t> BuildPlayerJoined(uint16_t id, const std::string& name) {
  return Bytes().U8(5).U16(id).Str(name).data;
}

std::vector<uint8_t> BuildPlayerLeft(uint16_t id) { return Bytes().U8(6).U16(id).data; }

void PutQuantisedState(Bytes& out, const QuantisedState& s) {
  out.I16(s.x).I16(s.y).I16(s.z).U8(s.heading);
  uint8_t bits = static_cast<uint8_t>((s.moveState & 3) | ((s.seat & 15) << 3));
  if (s.vehicle) bits |= 4;
  if (s.aim) bits |= 0x80;
  out.U8(bits);
  if (s.vehicle) out.U16(*s.vehicle);
  out.U8(s.health).U8(s.weapon);
  if (s.aim) out.I16((*s.aim)[0]).I16((*s.aim)[1]).I16((*s.aim)[2]);
}

std::vector<uint8_t> BuildPlayerStates(const std::vector<std::pair<uint16_t, QuantisedState>>& states) {
  Bytes b;
  b.U8(7).U16(static_cast<uint16_t>(states.size()));
  for (const auto& [id, state] : states) {
    b.U16(id);
    PutQuantisedState(b, state);
  }
  return b.data;
}

std::vector<uint8_t> BuildPlayersStreamOut(const std::vector<uint16_t>& ids) {
  Bytes b;
  b.U8(17).U16(static_cast<uint16_t>(ids.size()));
  for (uint16_t id : ids) b.U16(id);
  return b.data;
}

std::vector<uint8_t> BuildScriptEvent(const std::string& resource, const std::string& event,
                                      const std::vector<Value>& values) {
  Bytes b;
  b.U8(9).Str(resource).Str(event);
  PutValues(b, values);
  return b.data;
}

std::vector<uint8_t> BuildChat(const std::string& text, uint32_t colour) {
  return Bytes().U8(22).Str(text).U32(colour).data;
}

std::vector<uint8_t> BuildResourceCount(uint16_t count, uint32_t totalBytes) {
  return Bytes().U8(33).U16(count).U32(totalBytes).data;
}

uint64_t Reader::Int(size_t width) {
  if (!ok || data.size() - at < width) {
    ok = false;
    return 0;
  }
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) value |= uint64_t{data[at + i]} << (8 * i);
  at += width;
  return value;
}

float Reader::F32() {
  const uint32_t bits = static_cast<uint32_t>(Int(4));
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

std::string Reader::Str() {
  const size_t length = Int(2);
  if (!ok || data.size() - at < length) {
    ok = false;
    return {};
  }
  std::string text(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + length));
  at += length;
  return text;
}

std::optional<Hello> ParseHello(const std::vector<uint8_t>& message) {
  Reader r(message);
  if (r.Int(1) != 1) return std::nullopt;
  Hello hello;
  hello.version = static_cast<uint32_t>(r.Int(4));
  hello.edition = static_cast<uint8_t>(r.Int(1));
  hello.name = r.Str();
  if (!r.Done()) return std::nullopt;
  return hello;
}

namespace {

std::string DigestOf(const std::string& bytes) {
  const auto digest = ReferenceSha256(bytes);
  return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

}  // namespace

std::vector<uint8_t> BuildResourceManifest(const std::string& resource, const std::vector<ResourceFile>& files) {
  Bytes b;
  b.U8(8).Str(resource).U16(static_cast<uint16_t>(files.size()));
  for (const ResourceFile& file : files) {
    b.Str(file.path).U8(file.clientScript ? 1 : 0).U32(static_cast<uint32_t>(file.bytes.size()));
    b.Raw(DigestOf(file.bytes));
  }
  return b.data;
}

std::vector<uint8_t> BuildResourceFile(const std::string& resource, uint16_t index, const ResourceFile& file) {
  Bytes b;
  b.U8(86).Str(resource).U16(index).Raw(DigestOf(file.bytes));
  return b.U32(static_cast<uint32_t>(file.bytes.size())).Raw(file.bytes).data;
}

std::optional<ResourceRequest> ParseResourceRequest(const std::vector<uint8_t>& message) {
  Reader r(message);
  if (r.Int(1) != 85) return std::nullopt;
  ResourceRequest request;
  request.resource = r.Str();
  const size_t count = r.Int(2);
  for (size_t i = 0; i < count && r.ok; ++i) {
    const auto index = static_cast<uint16_t>(r.Int(2));
    std::array<uint8_t, 32> digest{};
    for (uint8_t& byte : digest) byte = static_cast<uint8_t>(r.Int(1));
    request.files.emplace_back(index, digest);
  }
  if (!r.Done()) return std::nullopt;
  return request;
}

std::vector<std::string> ResourceRequestFaults(const ResourceRequest& request, const std::vector<ResourceFile>& files) {
  std::vector<std::string> faults;
  for (size_t i = 0; i < request.files.size(); ++i) {
    const auto& [index, digest] = request.files[i];
    const std::string at = "file " + std::to_string(index);
    if (i > 0 && index <= request.files[i - 1].first)
      faults.push_back(at + " after file " + std::to_string(request.files[i - 1].first));
    if (index >= files.size()) {
      faults.push_back(at + " is not in the manifest");
    } else if (ReferenceSha256(files[index].bytes) != digest) {
      faults.push_back(at + " asked with another digest");
    }
  }
  return faults;
}

std::optional<std::string> ParseChat(const std::vector<uint8_t>& message) {
  Reader r(message);
  if (r.Int(1) != 68) return std::nullopt;
  std::string text = r.Str();
  if (!r.Done()) return std::nullopt;
  return text;
}

uint8_t ExpectedChannel(uint8_t id) {
  switch (id) {
    case 2:
    case 66:
    case 71:
    case 73:
    case 75:
      return 1;
    default:
      return 0;
  }
}

}  // namespace qor::test::wire
