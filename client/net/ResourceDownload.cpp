// Resource files: a manifest, the content-addressed cache, the files the cache lacks, then start.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

#include "client/net/NetClient.h"
#include "shared/BinaryFile.h"
#include "shared/Log.h"
#include "shared/Sha256.h"

namespace fs = std::filesystem;

namespace qor::client {
namespace {

constexpr size_t kMaxResourceFiles = 256;
constexpr uint32_t kMaxResourceFileBytes = 1048576;

using Digest = std::array<uint8_t, 32>;

Digest DigestOf(const std::string& bytes) {
  // A failing provider gives zeros, which match no announced digest.
  return Sha256(bytes.data(), bytes.size()).value_or(Digest{});
}

Digest ReadDigest(ByteReader& reader) {
  Digest digest{};
  reader.ReadInto(digest.data(), digest.size());
  return digest;
}

// The file's bytes when it is on disk whole and of the digest; nothing otherwise.
std::optional<SharedBytes> ReadCachedFile(const fs::path& path, uint64_t size, const Digest& digest) {
  std::error_code ec;
  const bool present = fs::is_regular_file(path, ec) && fs::file_size(path, ec) == size && !ec;
  if (!present) return std::nullopt;
  // A C stream reads the block in one call; the C++ one under mingw-w64 takes five times the system's read.
  std::FILE* file = OpenBinaryForReading(path);
  if (file == nullptr) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  const size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  if (read != size || DigestOf(bytes) != digest) return std::nullopt;
  return SharedBytes(std::move(bytes));
}

}  // namespace

std::wstring NetClient::CacheFilePath(const std::array<uint8_t, 32>& digest) const {
  // Only the digest names a cache file: server paths and resource names never reach the disk.
  const std::string hex = Sha256Hex(digest);
  return (fs::path(cacheFolder_) / hex.substr(0, 2) / hex).wstring();
}

void NetClient::OnResourceManifest(ByteReader& reader) {
  const std::string name = reader.ReadString(64);
  const uint16_t count = reader.ReadU16();
  PendingResource pending;
  std::vector<uint32_t> sizes;
  const size_t listed = std::min<size_t>(count, kMaxResourceFiles);
  pending.files.reserve(listed);
  pending.digests.reserve(listed);
  sizes.reserve(listed);
  bool tooBig = false;
  for (uint16_t i = 0; i < listed && reader.ok(); ++i) {
    ScriptListener::File file;
    file.path = reader.ReadString(256);
    file.isClientScript = reader.ReadU8() != 0;
    const uint32_t size = reader.ReadU32();
    const Digest digest = ReadDigest(reader);
    if (!reader.ok()) break;
    tooBig = tooBig || size > kMaxResourceFileBytes;
    pending.files.push_back(std::move(file));
    pending.digests.push_back(digest);
    sizes.push_back(size);
  }
  if (!reader.ok() || count > kMaxResourceFiles || tooBig) {
    Log("[client] malformed resource from the server");
    return;
  }
  pendingResources_.erase(name);

  // A manifest may name one digest many times: each distinct one is read and checked once, and every entry of it
  // holds the same buffer.
  std::map<std::pair<Digest, uint32_t>, std::optional<SharedBytes>> cached;
  uint64_t cachedBytes = 0;
  for (uint16_t i = 0; i < pending.files.size(); ++i) {
    auto [entry, fresh] = cached.try_emplace({pending.digests[i], sizes[i]});
    if (fresh) entry->second = ReadCachedFile(CacheFilePath(pending.digests[i]), sizes[i], pending.digests[i]);
    if (entry->second) {
      pending.files[i].content = *entry->second;
      cachedBytes += sizes[i];
    } else {
      pending.missing.insert(i);
    }
  }

  if (pending.missing.empty()) {
    LogFormat("[client] resource {} ({} file(s), all from the cache)", name, pending.files.size());
    StartResource(name, pending.files);
    return;
  }
  ByteWriter request;
  request.PutU8(static_cast<uint8_t>(ClientMsg::ResourceRequest));
  request.PutString(name);
  request.PutU16(static_cast<uint16_t>(pending.missing.size()));
  for (uint16_t index : pending.missing) {
    request.PutU16(index);
    request.PutBytes(std::string_view(reinterpret_cast<const char*>(pending.digests[index].data()), 32));
  }
  Send(request, 0);
  LogFormat("[client] resource {}: {} of {} file(s) to download, {} KB from the cache", name, pending.missing.size(),
            pending.files.size(), cachedBytes / 1024);
  pendingResources_[name] = std::move(pending);
}

void NetClient::OnResourceFile(ByteReader& reader) {
  const std::string name = reader.ReadString(64);
  const uint16_t index = reader.ReadU16();
  const Digest digest = ReadDigest(reader);
  const uint32_t length = reader.ReadU32();
  if (!reader.ok() || length > kMaxResourceFileBytes || reader.remaining() < length) return;

  // Whether it is wanted first: a server sends a copy for every entry of a digest, and all but the first find
  // nothing missing, so their bytes are never copied out of the message.
  const auto found = pendingResources_.find(name);
  if (found == pendingResources_.end()) return;
  PendingResource& pending = found->second;
  if (index >= pending.files.size() || pending.digests[index] != digest || !pending.missing.count(index)) return;
  std::string bytes = reader.ReadBytes(length);
  if (DigestOf(bytes) != digest) {
    LogFormat("[client] resource {}: {} arrived damaged", name, pending.files[index].path);
    return;
  }

  const fs::path path = CacheFilePath(digest);
  fs::path part = path;
  part += ".part";
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  bool written = false;
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    written = !out.fail();  // a full disk leaves a short file that must not take the digest's name
  }
  if (written) fs::rename(part, path, ec);  // replaces a damaged copy
  if (!written || ec) fs::remove(part, ec);

  // Every entry still missing under this digest has these bytes: one buffer for all, and their own copies, when
  // the server sends them, find nothing missing.
  const SharedBytes content(std::move(bytes));
  for (auto it = pending.missing.begin(); it != pending.missing.end();) {
    if (pending.digests[*it] != digest) {
      ++it;
      continue;
    }
    pending.files[*it].content = content;
    it = pending.missing.erase(it);
  }
  if (!pending.missing.empty()) return;
  const std::vector<ScriptListener::File> files = std::move(pending.files);
  pendingResources_.erase(found);
  StartResource(name, files);
}

}  // namespace qor::client
