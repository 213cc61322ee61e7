#pragma once
// The game-server protocol as the server writes and reads it, built from the message tables
// alone (nothing of the client's readers or writers), so that a layout slip on either side shows.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qor::test::wire {

// Little-endian appender.
class Bytes {
 public:
  Bytes& U8(uint8_t v);
  Bytes& U16(uint16_t v);
  Bytes& U32(uint32_t v);
  Bytes& U64(uint64_t v);
  Bytes& I16(int16_t v) { return U16(static_cast<uint16_t>(v)); }
  Bytes& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  Bytes& F32(float v);
  Bytes& F64(double v);
  Bytes& Vec(float x, float y, float z) { return F32(x).F32(y).F32(z); }
  Bytes& Str(const std::string& s);  // u16 length and the bytes
  Bytes& Raw(const std::string& s);
  std::vector<uint8_t> data;
};

// A script value as the server holds it: nil, bool, number, string or a list of pairs.
struct Value {
  struct Pairs;
  std::variant<std::monostate, bool, double, std::string, std::shared_ptr<Pairs>> v;
};
struct Value::Pairs {
  std::vector<std::pair<Value, Value>> items;
};
Value Nil();
Value Bool(bool b);
Value Num(double d);
Value Text(std::string s);
Value Table(std::vector<std::pair<Value, Value>> items);
void PutValue(Bytes& out, const Value& value);
void PutValues(Bytes& out, const std::vector<Value>& values);

struct Welcome {
  uint16_t id = 1;
  uint8_t season = 1;
  uint8_t traffic = 1;
  uint8_t police = 0;
  std::string weather;
  uint8_t showNames = 1;
  uint8_t showHealthBars = 0;
  uint8_t movementLimit = 1;
};

// A state as the server quantises it.
struct QuantisedState {
  int16_t x = 0, y = 0, z = 0;  // decimetres
  uint8_t heading = 0;          // 256ths of a turn
  uint8_t moveState = 3;
  std::optional<uint16_t> vehicle;
  uint8_t seat = 0;
  uint8_t health = 100;
  uint8_t weapon = 0;
  std::optional<std::array<int16_t, 3>> aim;  // decimetres
};

inline QuantisedState Quantised(int16_t x, int16_t y, int16_t z, uint8_t heading = 0, uint8_t moveState = 3) {
  QuantisedState s;
  s.x = x;
  s.y = y;
  s.z = z;
  s.heading = heading;
  s.moveState = moveState;
  return s;
}

std::vector<uint8_t> BuildWelcome(const Welcome& w);
std::vector<uint8_t> BuildReject(const std::string& reason);
std::vector<uint8_t> BuildPlayerJoined(uint16_t id, const std::string& name);
std::vector<uint8_t> BuildPlayerLeft(uint16_t id);
void PutQuantisedState(Bytes& out, const QuantisedState& s);
std::vector<uint8_t> BuildPlayerStates(const std::vector<std::pair<uint16_t, QuantisedState>>& states);
std::vector<uint8_t> BuildPlayersStreamOut(const std::vector<uint16_t>& ids);
std::vector<uint8_t> BuildScriptEvent(const std::string& resource, const std::string& event,
                                      const std::vector<Value>& values);
std::vector<uint8_t> BuildChat(const std::string& text, uint32_t colour);
std::vector<uint8_t> BuildResourceCount(uint16_t count, uint32_t totalBytes);

// Client messages as the server reads them.
struct Reader {
  Reader(const std::vector<uint8_t>& bytes) : data(bytes) {}
  const std::vector<uint8_t>& data;
  size_t at = 0;
  bool ok = true;
  uint64_t Int(size_t width);
  float F32();
  std::string Str();
  bool Done() const { return ok && at == data.size(); }
};

struct Hello {
  uint32_t version = 0;
  uint8_t edition = 0;
  std::string name;
};
std::optional<Hello> ParseHello(const std::vector<uint8_t>& message);

// One file of a client resource as the server holds it.
struct ResourceFile {
  std::string path;
  std::string bytes;
  bool clientScript = false;
};
// The manifest of a resource: name, file count and per file its path, script flag, size and SHA-256.
std::vector<uint8_t> BuildResourceManifest(const std::string& resource, const std::vector<ResourceFile>& files);
// One file of it, by its index in the manifest.
std::vector<uint8_t> BuildResourceFile(const std::string& resource, uint16_t index, const ResourceFile& file);

struct ResourceRequest {
  std::string resource;
  std::vector<std::pair<uint16_t, std::array<uint8_t, 32>>> files;  // index and digest, as sent
};
// Read whole, or nothing; the order and the digests are for the caller to judge.
std::optional<ResourceRequest> ParseResourceRequest(const std::vector<uint8_t>& message);
// What is wrong with a request for the resource's files: indices not strictly ascending, an index beyond the
// manifest, a digest that is not the file's. Empty when nothing is.
std::vector<std::string> ResourceRequestFaults(const ResourceRequest& request, const std::vector<ResourceFile>& files);
std::optional<std::string> ParseChat(const std::vector<uint8_t>& message);

// Only the message ids 2, 66, 71, 73 and 75 travel unreliably on channel 1.
uint8_t ExpectedChannel(uint8_t clientMessageId);

}  // namespace qor::test::wire
