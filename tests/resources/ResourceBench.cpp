// Not a test: what a server's manifest that names one cached file many times costs the client. The manifest is
// handled as the render thread handles it (the network client reads and checks the cache, the script host starts
// the resource with every file in its pages' map); its peak memory growth is set against the distinct bytes it
// names, and its time against reading the file and hashing it once, done here with the platform's own calls. Each
// measure runs in a process of its own, so that its peak is its own. tools/bench-resources runs it.
//
//   qor_resource_bench --prepare <cache folder>             writes the 1 MiB file under its digest, prints its path
//   qor_resource_bench --manifest <cache folder> <entries> <digest in hex>
//                                                           prints "growth <bytes> seconds <s> shared <0|1> ..."
//   qor_resource_bench --floor <file>                       prints "seconds <s>"

#include <windows.h>
// windows.h first
#include <bcrypt.h>
#include <psapi.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/net/NetClient.h"
#include "client/scripts/ClientScripts.h"
#include "tests/support/NullGame.h"
#include "tests/support/ReferenceSha256.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t kFileBytes = 1048576;
constexpr uint8_t kResourceManifest = 8;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string FileBytes() {
  std::string bytes(kFileBytes, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
  return bytes;
}

std::string Digest(const std::string& bytes) {
  const auto digest = qor::test::ReferenceSha256(bytes);
  return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

std::string Hex(const std::string& digest) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : digest) {
    hex.push_back(digits[byte >> 4]);
    hex.push_back(digits[byte & 15]);
  }
  return hex;
}

// The cache's layout: <folder>\<two hex digits>\<64 hex digits>.
fs::path CachePath(const fs::path& folder, const std::string& digest) {
  const std::string hex = Hex(digest);
  return folder / hex.substr(0, 2) / hex;
}

// Laid out from the wire table: u8 id, u16-prefixed name, u16 count, then per file a u16-prefixed path, u8
// client-script flag, u32 size and the 32-byte digest; all little-endian.
struct Message {
  std::string bytes;
  void U8(uint8_t v) { bytes.push_back(static_cast<char>(v)); }
  void U16(uint16_t v) { U8(v & 0xFF), U8(v >> 8); }
  void U32(uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
  void Str(const std::string& s) { U16(static_cast<uint16_t>(s.size())), bytes += s; }
};

std::string Manifest(const std::string& name, const std::string& digest, int entries) {
  Message m;
  m.U8(kResourceManifest);
  m.Str(name);
  m.U16(static_cast<uint16_t>(entries));
  for (int i = 0; i < entries; ++i) {
    m.Str("assets/copy" + std::to_string(i) + ".bin");
    m.U8(0);
    m.U32(kFileBytes);
    m.bytes += digest;
  }
  return m.bytes;
}

PROCESS_MEMORY_COUNTERS Memory() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters;
}

int Prepare(const fs::path& folder) {
  const std::string bytes = FileBytes();
  const fs::path path = CachePath(folder, Digest(bytes));
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
  std::printf("%s\n", path.string().c_str());
  return 0;
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// Holds none of the file's bytes before the measure, so that the peak it starts from is its working set.
int MeasureManifest(const fs::path& folder, int entries, const std::string& hexDigest) {
  qor::test::NullGame game;
  qor::client::NetClient net(&game, "bench");
  net.SetCacheFolder(folder.wstring());
  qor::client::ClientScripts scripts(&game, &net);
  net.SetListener(&scripts);
  const std::string digest = FromHex(hexDigest);
  if (digest.size() != 32) return 2;
  const std::string warm = Manifest("warm", std::string(32, '\0'), 0);
  const std::string flood = Manifest("flood", digest, entries);
  // A resource first, so that the allocator and the script host are past their first use; then the peak is the
  // working set the measured message starts from.
  net.HandlePacket(reinterpret_cast<const uint8_t*>(warm.data()), warm.size());
  const PROCESS_MEMORY_COUNTERS before = Memory();

  const auto start = Clock::now();
  net.HandlePacket(reinterpret_cast<const uint8_t*>(flood.data()), flood.size());
  const double seconds = Seconds(Clock::now() - start);
  const PROCESS_MEMORY_COUNTERS after = Memory();

  const qor::client::ClientScripts::Resource* started = scripts.FindRunning("flood");
  if (started == nullptr || started->files->size() != static_cast<size_t>(entries)) {
    std::fprintf(stderr, "the resource did not start with its %d files\n", entries);
    return 1;
  }
  bool shared = true;
  const qor::SharedBytes& first = started->files->begin()->second;
  for (const auto& [path, content] : *started->files) {
    if (content.size() != kFileBytes) {
      std::fprintf(stderr, "%s has %zu bytes\n", path.c_str(), content.size());
      return 1;
    }
    shared = shared && content.SharesBufferWith(first);
  }
  // The peak before may lie above the working set then; growth counts from the higher of the two.
  const uint64_t from = before.PeakWorkingSetSize;
  const uint64_t growth = after.PeakWorkingSetSize > from ? after.PeakWorkingSetSize - from : 0;
  std::printf("growth %llu seconds %.6f shared %d working set %llu peak %llu, after %llu peak %llu\n",
              static_cast<unsigned long long>(growth), seconds, shared ? 1 : 0,
              static_cast<unsigned long long>(before.WorkingSetSize),
              static_cast<unsigned long long>(before.PeakWorkingSetSize),
              static_cast<unsigned long long>(after.WorkingSetSize),
              static_cast<unsigned long long>(after.PeakWorkingSetSize));
  return 0;
}

// Reads the file whole and hashes it with the system's provider: what a digest's read costs at the least.
int MeasureFloor(const fs::path& file) {
  // The buffer is part of the read: the client has to make room for what it reads too.
  const auto start = Clock::now();
  std::vector<char> bytes(kFileBytes + 1);
  HANDLE handle =
      CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return 1;
  DWORD read = 0;
  const BOOL ok = ReadFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(handle);
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  std::array<unsigned char, 32> digest{};
  const bool hashed =
      BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) == 0 &&
      BCryptHash(algorithm, nullptr, 0, reinterpret_cast<PUCHAR>(bytes.data()), read, digest.data(), 32) == 0;
  if (algorithm != nullptr) BCryptCloseAlgorithmProvider(algorithm, 0);
  const double seconds = Seconds(Clock::now() - start);
  if (!ok || read != kFileBytes || !hashed) return 1;
  std::printf("seconds %.6f\n", seconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--prepare" && argc == 3) return Prepare(argv[2]);
  if (mode == "--manifest" && argc == 5) {
    const int entries = std::atoi(argv[3]);
    if (entries >= 1 && entries <= 256) return MeasureManifest(argv[2], entries, argv[4]);
  }
  if (mode == "--floor" && argc == 3) return MeasureFloor(argv[2]);
  std::fprintf(
      stderr,
      "usage: qor_resource_bench --prepare <folder> | --manifest <folder> <1-256> <hex digest> | --floor <file>\n");
  return 2;
}
