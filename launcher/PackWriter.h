#pragma once
// The file side of a pack download, on a few threads of its own: each accepted chunk is written into its
// file's ".part" file, and a complete file is checked against its digest, given its final name and
// closed, while the network loop goes on. Under Wine every open, rename and close waits on the
// wineserver; done in line, or one file after another, those waits held up a download of many small
// files. All the chunks of one file go to one thread, in the order they came.

#include <enet/enet.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "launcher/PackLock.h"
#include "launcher/PackTimings.h"
#include "launcher/PartFile.h"
#include "shared/Sha256.h"

namespace qor::launcher {

// More writer threads than this are not made: a file names its writer in a byte.
inline constexpr int kMaxWriterThreads = 64;

struct PackFile {
  uint16_t packIndex = 0;
  uint16_t fileIndex = 0;
  std::string relativePath;  // UTF-8, as listed
  // Kept as its text: a path object holds each of its elements apart, which for thousands of
  // files costs more memory than all else the download holds.
  std::filesystem::path::string_type localPath;
  uint64_t size = 0;
  Sha256Digest sha256{};
  bool present = false;  // something was at the local path when it was checked

  // The network loop's: what was requested and accepted of the file.
  uint64_t nextOffset = 0;    // the next chunk to request
  uint64_t bytesWritten = 0;  // the lengths of the chunks accepted
  bool accepting = false;     // from its first request until its last chunk came
  int8_t lane = -1;           // the writer thread its chunks go to, from its first one

  // The writer's.
  PartFile part;
  // Chunks that come in order are hashed as they are written, so the file need not be read back;
  // any other chunk drops the running hash.
  std::unique_ptr<Sha256Hasher> hasher;
  uint64_t hashed = 0;
};

std::filesystem::path PartPath(const std::filesystem::path::string_type& localPath);

// Checks the digest of the ".part" file as written, gives it the final name and closes it; a ".part"
// file with the wrong digest is closed and deleted. True when the file is in place.
bool FinishPackFile(PackFile& file, PackTimings* timings = nullptr);

class PackWriter {
 public:
  using StartThread = std::function<std::thread(std::function<void()>)>;
  // Write waits while packets of more than `maxQueuedBytes` wait to be written, for all `threads` together.
  // `startThread` (empty: std::thread) starts each thread; a thread the system refuses raises its error
  // here, the ones started before it ended.
  PackWriter(size_t maxQueuedBytes, int threads, const StartThread& startThread = {}, PackTimings* timings = nullptr);
  ~PackWriter();
  PackWriter(const PackWriter&) = delete;
  PackWriter& operator=(const PackWriter&) = delete;

  struct PacketDeleter {
    void operator()(ENetPacket* packet) const { enet_packet_destroy(packet); }
  };
  using Packet = std::unique_ptr<ENetPacket, PacketDeleter>;

  // `length` bytes of the packet from `dataOffset` go to `offset` of the file's ".part" file, which is
  // made (folder included) on its first chunk. The file must stay in place until the writer ends.
  void Write(PackFile& file, uint64_t offset, Packet packet, size_t dataOffset, uint32_t length);
  // After the file's last chunk (or at once for an empty file): `failure` is the sync's error text when
  // the file does not check out or cannot get its final name.
  void Finish(PackFile& file, std::string failure);

  struct Progress {
    int finished = 0;                  // files in place since the last call
    std::optional<std::string> error;  // the first failure; no thread starts another job after it
  };
  Progress Take();
  // Nothing waits and nothing runs, or a job failed.
  bool Idle();
  // At most `limit`; true when idle.
  bool WaitIdleFor(std::chrono::milliseconds limit);
  // Lets the job at hand of each thread be done, drops what still waits and ends the threads; the files
  // stay as they are, ".part" files open until their owner closes them. Nothing may be given after it.
  void Stop();

 private:
  struct Job {
    PackFile* file;
    bool finish;
    uint64_t offset;
    Packet packet;
    size_t dataOffset;
    uint32_t length;
    std::string failure;
  };
  struct Lane {
    PackCondition wake;  // a job or the end
    std::deque<Job> jobs;
    bool busy = false;
    std::filesystem::path madeFolder;  // the thread's: files of one folder mostly follow each other
    std::thread thread;
  };
  void Run(Lane& lane);
  bool IdleLocked() const;       // under the lock
  Lane& LaneOf(PackFile& file);  // under the lock
  void FailLocked(std::string error);
  bool Open(Lane& lane, PackFile& file);
  bool Do(Lane& lane, Job& job);

  const size_t maxQueuedBytes_;
  PackTimings* const timings_;
  PackMutex lock_;
  PackCondition room_;       // the caller: room in the queues, idle, or a failure
  std::vector<Lane> lanes_;  // made whole before any thread starts: the threads hold references
  size_t queuedBytes_ = 0;
  bool stop_ = false;
  int finished_ = 0;
  std::optional<std::string> error_;
};

}  // namespace qor::launcher
