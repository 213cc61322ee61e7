#include "launcher/DlcSync.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include "launcher/PackPaths.h"
#include "launcher/PackWriter.h"
#include "shared/ByteReader.h"
#include "shared/ByteWriter.h"
#include "shared/Enet.h"
#include "shared/LauncherClientContract.h"
#include "shared/Log.h"
#include "shared/NarrowPath.h"
#include "shared/Sha256.h"

namespace fs = std::filesystem;

namespace qor::launcher {
namespace {

constexpr uint8_t kListRequest = 'Q', kList = 'R', kChunkRequest = 'S', kChunk = 'T';
constexpr size_t kChunkHeader = 17;

struct PackList {
  std::vector<std::string> packs;
  std::vector<PackFile> files;
};

std::string GenericPath(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

// Reads a whole 'R' message; nothing when it is broken.
std::optional<PackList> ReadPackList(ByteReader& reader, const fs::path& serverFolder) {
  PackList list;
  std::set<std::wstring> seen;  // one file or pack listed twice would be fetched again on every visit
  const uint16_t packCount = reader.ReadU16();
  for (uint16_t p = 0; p < packCount && reader.ok(); ++p) {
    std::string name = reader.ReadString(64);
    const uint16_t fileCount = reader.ReadU16();
    if (!reader.ok() || !IsSafePackName(name)) return std::nullopt;
    const fs::path packName = PathFromAnsi(name);  // the folder it becomes, as the game side reads it
    if (!seen.insert(PathIdentity(WideFromPath(packName))).second) return std::nullopt;
    // No more than the bytes left can hold (a file takes at least 42), whatever the count says.
    list.files.reserve(list.files.size() + std::min<size_t>(fileCount, reader.remaining() / 42));
    const fs::path packFolder = serverFolder / packName;
    for (uint16_t f = 0; f < fileCount; ++f) {
      PackFile file;
      file.packIndex = p;
      file.fileIndex = f;
      file.relativePath = reader.ReadString(260);
      file.size = reader.ReadU64();
      const std::string digest = reader.ReadBytes(32);
      if (!reader.ok()) return std::nullopt;
      const fs::path relative = PathFromUtf8(GenericPath(file.relativePath));
      if (!IsSafeRelativePath(WideFromPath(relative))) return std::nullopt;
      if (!seen.insert(PathIdentity(WideFromPath(packName / relative))).second) return std::nullopt;
      const fs::path local = (packFolder / relative).lexically_normal();
      if (!IsInsideFolder(packFolder, local)) return std::nullopt;
      file.localPath = local.native();
      std::copy(digest.begin(), digest.end(), reinterpret_cast<char*>(file.sha256.data()));
      list.files.push_back(std::move(file));
    }
    list.packs.push_back(std::move(name));
  }
  if (!reader.ok()) return std::nullopt;
  return list;
}

bool NeedsDownload(PackFile& file) {
  std::error_code ec;
  const fs::file_status link = fs::symlink_status(file.localPath, ec);
  file.present = fs::exists(link) || fs::is_symlink(link);
  const fs::file_status status = fs::is_symlink(link) ? fs::status(file.localPath, ec) : link;
  if (!fs::is_regular_file(status)) return true;
  const auto size = fs::file_size(file.localPath, ec);
  if (ec || size != file.size) return true;
  const auto digest = FileSha256(file.localPath);
  return !digest || *digest != file.sha256;
}

void CleanUp(const fs::path& serverFolder, const PackList& list) {
  std::error_code ec;
  fs::create_directories(serverFolder, ec);
  const std::set<std::string> packNames(list.packs.begin(), list.packs.end());
  std::vector<fs::path> strays;
  for (fs::directory_iterator it(serverFolder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!packNames.count(AnsiFromPath(it->path().filename()))) strays.push_back(it->path());
  }
  for (const fs::path& stray : strays) fs::remove_all(stray, ec);

  // Views of the list's own paths: a copy of each would cost as much memory again.
  std::set<std::basic_string_view<fs::path::value_type>> listed;
  for (const PackFile& file : list.files) listed.insert(file.localPath);
  for (const std::string& name : list.packs) {
    std::vector<fs::path> unlisted;
    std::error_code walk;
    for (fs::recursive_directory_iterator it(serverFolder / PathFromAnsi(name), walk), end; !walk && it != end;
         it.increment(walk)) {
      std::error_code type;
      if (it->is_regular_file(type) && !listed.count(it->path().lexically_normal().native())) {
        unlisted.push_back(it->path());
      }
    }
    for (const fs::path& path : unlisted) fs::remove(path, ec);
  }
}

}  // namespace

// What one sync holds open; released on every way out.
struct DlcSync::Run {
  EnetGuard enet;
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  std::vector<PackFile> files;
  std::optional<PackWriter> writer;  // refers to the files

  ~Run() {
    writer.reset();
    for (PackFile& file : files) file.part.Close();
    if (peer != nullptr) enet_peer_disconnect_now(peer, 0);
    if (host != nullptr) {
      enet_host_flush(host);
      enet_host_destroy(host);
    }
  }
};

DlcSync::DlcSync(fs::path root, DlcSyncOptions options) : root_(std::move(root)), options_(std::move(options)) {}

DlcSync::~DlcSync() { Cancel(); }

void DlcSync::Reset() {
  std::lock_guard guard(lock_);
  status_ = DlcStatus{};
  status_.state = DlcState::Connecting;
}

void DlcSync::Start(const std::string& host, uint16_t port) {
  Cancel();
  Reset();
  std::function<void()> body = [this, host, port] { SyncPacks(host, port); };
  worker_ = options_.startThread ? options_.startThread(std::move(body)) : std::thread(std::move(body));
}

DlcStatus DlcSync::RunNow(const std::string& host, uint16_t port) {
  Cancel();
  Reset();
  SyncPacks(host, port);
  return Snapshot();
}

void DlcSync::Cancel() {
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
  cancel_ = false;
}

DlcStatus DlcSync::Snapshot() {
  std::lock_guard guard(lock_);
  return status_;
}

void DlcSync::Fail(const std::string& text) {
  LogFormat("[dlc] {}", text);
  std::lock_guard guard(lock_);
  status_.state = DlcState::Failed;
  status_.error = text;
}

void DlcSync::SyncPacks(const std::string& host, uint16_t port) {
  const fs::path serverFolder = root_ / PathFromUtf8(ServerFolderName(host, port));
  Run run;
  ENetAddress address{};
  if (!run.enet.ok() || enet_address_set_host(&address, host.c_str()) != 0) {
    return Fail("can't resolve " + host);
  }
  address.port = port;
  run.host = enet_host_create(nullptr, 1, 2, 0, 0);
  if (run.host == nullptr) return Fail("network unavailable");
  run.host->mtu = kDlcMtu;
  run.peer = enet_host_connect(run.host, &address, 2, 0);
  if (run.peer == nullptr) return Fail("can't connect");

  const auto waitUntil = [&](std::chrono::milliseconds limit, auto&& onEvent) -> std::optional<bool> {
    const auto deadline = options_.now() + limit;
    while (options_.now() < deadline) {
      if (cancel_) return std::nullopt;
      ENetEvent event;
      if (enet_host_service(run.host, &event, options_.serviceWaitMs) > 0 && onEvent(event)) return true;
    }
    return false;
  };

  const auto connected = waitUntil(options_.connectTimeout, [](const ENetEvent& e) {
    if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
    return e.type == ENET_EVENT_TYPE_CONNECT;
  });
  if (!connected) return;
  if (!*connected) return Fail("the server doesn't answer");

  ByteWriter request;
  request.PutU8(kListRequest);
  request.PutU32(kProtocolVersion);
  EnetSend(run.peer, request.bytes(), 0);

  std::optional<PackList> list;
  bool broken = false;
  bool disconnected = false;
  const auto listed = waitUntil(options_.listTimeout, [&](const ENetEvent& e) {
    if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
      run.peer = nullptr;
      disconnected = true;
      return true;
    }
    if (e.type != ENET_EVENT_TYPE_RECEIVE) return false;
    const bool isList = e.packet->dataLength > 0 && e.packet->data[0] == kList;
    if (isList) {
      ByteReader reader(e.packet->data + 1, e.packet->dataLength - 1);
      list = ReadPackList(reader, serverFolder);
      broken = !list;
    }
    enet_packet_destroy(e.packet);
    return isList;
  });
  if (!listed || cancel_) return;
  if (broken) return Fail("the server sent a broken list of packs");
  if (disconnected || !*listed) {
    // A server that sends no list is one without packs, but only a list that came says which packs are gone:
    // the folder stays as it is for the server's next visit, and the game starts without it.
    LogFormat("[dlc] {}:{} sent no list of packs: the game starts without its packs", host, port);
    std::lock_guard guard(lock_);
    status_.state = DlcState::Ready;
    status_.packs = 0;
    status_.readyFolder.clear();
    return;
  }
  if (list->packs.empty()) {
    LogFormat("[dlc] {}:{} has no DLC packs", host, port);
    std::error_code ec;
    fs::remove_all(serverFolder, ec);
    std::lock_guard guard(lock_);
    status_.state = DlcState::Ready;
    status_.packs = 0;
    status_.readyFolder.clear();
    return;
  }

  {
    std::lock_guard guard(lock_);
    status_.state = DlcState::Checking;
    status_.packs = static_cast<int32_t>(list->packs.size());
  }
  CleanUp(serverFolder, *list);

  uint64_t bytesTotal = 0;
  std::vector<bool> needed(list->files.size());
  for (size_t i = 0; i < list->files.size(); ++i) {
    if (cancel_) return;
    needed[i] = NeedsDownload(list->files[i]);
    if (needed[i])
      bytesTotal = list->files[i].size > UINT64_MAX - bytesTotal ? UINT64_MAX : bytesTotal + list->files[i].size;
  }
  // The files to fetch stay where the list put them, in order, rather than in a second array.
  size_t kept = 0;
  for (size_t i = 0; i < list->files.size(); ++i) {
    if (needed[i] && kept++ != i) list->files[kept - 1] = std::move(list->files[i]);
  }
  list->files.resize(kept);
  run.files = std::move(list->files);
  {
    std::lock_guard guard(lock_);
    status_.state = DlcState::Downloading;
    status_.bytesTotal = bytesTotal;
    status_.filesTotal = static_cast<int32_t>(run.files.size());
  }

  // A ".part" file is made with its first chunk and is open only while its chunks are under way.
  // At most the chunks of all requests in flight wait to be written.
  try {
    run.writer.emplace(kDlcMaxRequestsInFlight * kDlcChunkSize, options_.fileWriters, options_.startThread,
                       options_.timings);
  } catch (const std::exception& e) {
    return Fail(std::string("can't start writing the files: ") + e.what());  // not std::terminate on this thread
  }
  PackWriter& writer = *run.writer;
  const auto filesDone = [&](int count) {
    if (count == 0) return;
    std::lock_guard guard(lock_);
    status_.filesDone += count;
  };
  // A failure, of the network or of a file, counts every file put in place up to it: the other writers
  // end the file at hand first.
  const auto failWhileWriting = [&](const std::string& text) {
    writer.Stop();
    filesDone(writer.Take().finished);
    Fail(text);
  };

  std::map<std::pair<uint16_t, uint16_t>, PackFile*> downloading;
  size_t remaining = 0;
  for (PackFile& file : run.files) {
    downloading[{file.packIndex, file.fileIndex}] = &file;
    if (file.size > 0) ++remaining;
  }
  for (PackFile& file : run.files) {
    if (file.size == 0) writer.Finish(file, "can't write " + AnsiFromPath(file.localPath));
  }
  // Empty files are in place, or the sync has failed, before anything is asked for. There can be thousands:
  // a player who leaves meanwhile is not kept waiting for all of them.
  PackWriter::Progress progress;
  for (bool idle = false; !idle;) {
    if (cancel_) return;
    idle = writer.WaitIdleFor(std::chrono::milliseconds(options_.serviceWaitMs));
    progress = writer.Take();
    filesDone(progress.finished);
    if (progress.error) return failWhileWriting(*progress.error);
  }

  // Chunk requests follow the list order file by file, made as the download proceeds.
  size_t cursor = 0;
  int inFlight = 0;
  auto lastReceive = options_.now();
  PackStopwatch own(options_.timings);
  while (remaining > 0) {
    own.Start();
    if (cancel_) return;
    progress = writer.Take();
    filesDone(progress.finished);
    if (progress.error) return failWhileWriting(*progress.error);
    remaining -= static_cast<size_t>(progress.finished);
    if (remaining == 0) break;

    while (inFlight < kDlcMaxRequestsInFlight) {
      while (cursor < run.files.size() && run.files[cursor].nextOffset >= run.files[cursor].size) ++cursor;
      if (cursor == run.files.size()) break;
      PackFile& file = run.files[cursor];
      if (file.nextOffset == 0) file.accepting = true;
      ByteWriter chunk;
      chunk.PutU8(kChunkRequest);
      chunk.PutU16(file.packIndex);
      chunk.PutU16(file.fileIndex);
      chunk.PutU64(file.nextOffset);
      EnetSend(run.peer, chunk.bytes(), 0);
      file.nextOffset = file.size - file.nextOffset > kDlcChunkSize ? file.nextOffset + kDlcChunkSize : file.size;
      ++inFlight;
    }

    if (inFlight == 0 && cursor == run.files.size() && !writer.Idle()) {
      // Everything asked for has come and what is left is our own writer's, which a service wait would
      // notice only when it ends. (With the writer idle, a file still short waits for the server.)
      own.Stop();
      const auto start = std::chrono::steady_clock::now();
      writer.WaitIdleFor(std::chrono::milliseconds(options_.serviceWaitMs));
      if (options_.timings != nullptr) {
        options_.timings->tailNanoseconds += static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
      }
      lastReceive = options_.now();
      continue;
    }
    ENetEvent event;
    own.Stop();
    const int serviced = enet_host_service(run.host, &event, options_.serviceWaitMs);
    own.Start();
    if (serviced > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT) {
      run.peer = nullptr;
      return failWhileWriting("the server closed the connection");
    }
    if (serviced > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
      lastReceive = options_.now();
      PackWriter::Packet packet(event.packet);
      const uint8_t* data = packet->data;
      const size_t size = packet->dataLength;
      if (size < kChunkHeader || data[0] != kChunk) continue;
      ByteReader header(data + 1, kChunkHeader - 1);
      const uint16_t pack = header.ReadU16();
      const uint16_t index = header.ReadU16();
      const uint64_t offset = header.ReadU64();
      const uint32_t length = header.ReadU32();
      const auto found = downloading.find({pack, index});
      if (found == downloading.end()) continue;
      PackFile& file = *found->second;
      if (!file.accepting || size - kChunkHeader < length || offset > file.size || length > file.size - offset) {
        continue;
      }
      file.bytesWritten += length;
      --inFlight;
      {
        std::lock_guard guard(lock_);
        status_.bytesDone += length;
      }
      writer.Write(file, offset, std::move(packet), kChunkHeader, length);
      if (file.bytesWritten >= file.size) {
        file.accepting = false;
        writer.Finish(file, "damaged download: " + GenericPath(file.relativePath));
      }
    } else if (serviced <= 0) {
      // While our own files are being written, the server owes us nothing.
      if (!writer.Idle()) lastReceive = options_.now();
      if (options_.now() - lastReceive > options_.silenceTimeout) return failWhileWriting("the server stopped sending");
    }
  }

  own.Stop();
  if (cancel_) return;
  LogFormat("[dlc] {}:{}: {} pack(s) ready in {}", host, port, list->packs.size(), Utf8FromPath(serverFolder));
  std::lock_guard guard(lock_);
  status_.state = DlcState::Ready;
  status_.readyFolder = serverFolder.wstring();
}

}  // namespace qor::launcher
