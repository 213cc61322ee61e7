#include "launcher/PackWriter.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "shared/NarrowPath.h"

namespace fs = std::filesystem;

namespace qor::launcher {

fs::path PartPath(const fs::path::string_type& localPath) {
  fs::path part = localPath;
  part += ".part";
  return part;
}

bool FinishPackFile(PackFile& file, PackTimings* timings) {
  std::optional<Sha256Digest> digest;
  if (file.part.IsOpen()) {
    PackTimer timer(timings, PackTimings::Digest);
    digest = file.hasher && file.hashed == file.size ? file.hasher->Finish() : file.part.Digest();
  }
  file.hasher.reset();
  const bool matches = digest && *digest == file.sha256;
  bool renamed = false;
  if (matches) {
    std::error_code ec;
    // Where nothing was, there is nothing to delete; looking for a missing name is not cheap.
    if (file.present) {
      PackTimer timer(timings, PackTimings::DeleteOld);
      fs::remove(file.localPath, ec);
    }
    PackTimer timer(timings, PackTimings::Rename);
    renamed = file.part.RenameTo(file.localPath);
  }
  bool closed = false;
  {
    PackTimer timer(timings, PackTimings::Close);
    closed = file.part.Close();
  }
  if (!matches) {
    std::error_code ec;
    fs::remove(PartPath(file.localPath), ec);
  }
  return matches && renamed && closed;
}

PackWriter::PackWriter(size_t maxQueuedBytes, int threads, const StartThread& startThread, PackTimings* timings)
    : maxQueuedBytes_(maxQueuedBytes),
      timings_(timings),
      lanes_(static_cast<size_t>(std::clamp(threads, 1, kMaxWriterThreads))) {
  try {
    for (Lane& lane : lanes_) {
      lane.thread = startThread ? startThread([this, &lane] { Run(lane); }) : std::thread([this, &lane] { Run(lane); });
    }
  } catch (...) {
    Stop();  // the destructor does not run for a constructor that throws
    throw;
  }
}

PackWriter::~PackWriter() { Stop(); }

void PackWriter::Stop() {
  {
    std::lock_guard<PackMutex> guard(lock_);
    stop_ = true;
  }
  for (Lane& lane : lanes_) lane.wake.notify_all();
  for (Lane& lane : lanes_) {
    if (lane.thread.joinable()) lane.thread.join();
  }
}

PackWriter::Lane& PackWriter::LaneOf(PackFile& file) {
  if (file.lane < 0) {
    // The thread with the least before it; a file's jobs then stay on it, in order.
    size_t best = 0;
    for (size_t i = 1; i < lanes_.size(); ++i) {
      const size_t load = lanes_[i].jobs.size() + (lanes_[i].busy ? 1 : 0);
      if (load < lanes_[best].jobs.size() + (lanes_[best].busy ? 1 : 0)) best = i;
    }
    file.lane = static_cast<int8_t>(best);
  }
  return lanes_[static_cast<size_t>(file.lane)];
}

void PackWriter::Write(PackFile& file, uint64_t offset, Packet packet, size_t dataOffset, uint32_t length) {
  // The whole packet is held, whatever part of it is data.
  const size_t bytes = packet->dataLength;
  std::unique_lock<PackMutex> guard(lock_);
  // Empty queues take any packet, so that one larger than the bound still goes.
  const auto room = [&] { return error_ || stop_ || queuedBytes_ == 0 || queuedBytes_ + bytes <= maxQueuedBytes_; };
  if (!room()) {
    const auto start = std::chrono::steady_clock::now();
    room_.wait(guard, room);
    if (timings_ != nullptr) {
      timings_->heldBackNanoseconds += static_cast<uint64_t>(
          std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
      timings_->heldBackChunks += 1;
    }
  }
  if (error_ || stop_) return;
  queuedBytes_ += bytes;
  Lane& lane = LaneOf(file);
  lane.jobs.push_back(Job{&file, false, offset, std::move(packet), dataOffset, length, {}});
  guard.unlock();
  lane.wake.notify_one();
}

void PackWriter::Finish(PackFile& file, std::string failure) {
  std::unique_lock<PackMutex> guard(lock_);
  if (error_ || stop_) return;
  Lane& lane = LaneOf(file);
  lane.jobs.push_back(Job{&file, true, 0, nullptr, 0, 0, std::move(failure)});
  guard.unlock();
  lane.wake.notify_one();
}

PackWriter::Progress PackWriter::Take() {
  std::lock_guard<PackMutex> guard(lock_);
  Progress progress{std::exchange(finished_, 0), error_};
  return progress;
}

bool PackWriter::IdleLocked() const {
  if (error_) return true;
  for (const Lane& lane : lanes_) {
    if (!lane.jobs.empty() || lane.busy) return false;
  }
  return true;
}

bool PackWriter::Idle() {
  std::lock_guard<PackMutex> guard(lock_);
  return IdleLocked();
}

bool PackWriter::WaitIdleFor(std::chrono::milliseconds limit) {
  std::unique_lock<PackMutex> guard(lock_);
  return room_.wait_for(guard, limit, [&] { return IdleLocked(); });
}

void PackWriter::FailLocked(std::string error) {
  // The first failure is the one reported; the other threads take no further job.
  if (!error_) error_ = std::move(error);
  for (Lane& lane : lanes_) lane.wake.notify_all();
}

bool PackWriter::Open(Lane& lane, PackFile& file) {
  const fs::path part = PartPath(file.localPath);
  if (part.parent_path() != lane.madeFolder) {
    std::error_code ec;
    lane.madeFolder = part.parent_path();
    PackTimer timer(timings_, PackTimings::MakeFolder);
    fs::create_directories(lane.madeFolder, ec);
  }
  PackTimer timer(timings_, PackTimings::CreatePart);
  if (!file.part.Open(part)) return false;
  file.hasher = std::make_unique<Sha256Hasher>();
  file.hashed = 0;
  return true;
}

// False when the job failed; the error is then set.
bool PackWriter::Do(Lane& lane, Job& job) {
  PackFile& file = *job.file;
  if (!file.part.IsOpen() && !Open(lane, file)) {
    std::lock_guard<PackMutex> guard(lock_);
    FailLocked("can't write " + AnsiFromPath(file.localPath));
    return false;
  }
  if (job.finish) {
    const bool done = FinishPackFile(file, timings_);
    std::lock_guard<PackMutex> guard(lock_);
    if (!done) FailLocked(std::move(job.failure));
    finished_ += done ? 1 : 0;
    return done;
  }
  const uint8_t* data = job.packet->data + job.dataOffset;
  bool written = false;
  {
    PackTimer timer(timings_, PackTimings::Write);
    written = file.part.WriteAt(job.offset, data, job.length);
  }
  if (file.hasher && job.offset == file.hashed) {
    PackTimer timer(timings_, PackTimings::Digest);
    file.hasher->Update(data, job.length);
    file.hashed += job.length;
  } else {
    file.hasher.reset();
  }
  job.packet.reset();
  if (!written) {
    std::lock_guard<PackMutex> guard(lock_);
    FailLocked("can't write " + AnsiFromPath(file.localPath));
  }
  return written;
}

void PackWriter::Run(Lane& lane) {
  std::unique_lock<PackMutex> guard(lock_);
  for (;;) {
    lane.wake.wait(guard, [&] { return stop_ || error_ || !lane.jobs.empty(); });
    if (stop_ || error_) break;  // nothing more is written after a failure, on any thread
    Job job = std::move(lane.jobs.front());
    lane.jobs.pop_front();
    queuedBytes_ -= job.packet ? job.packet->dataLength : 0;
    lane.busy = true;
    guard.unlock();
    room_.notify_all();
    Do(lane, job);
    job.packet.reset();
    guard.lock();
    lane.busy = false;
    room_.notify_all();
  }
  // What still waits is dropped, its packets freed.
  std::deque<Job> dropped;
  dropped.swap(lane.jobs);
  for (const Job& job : dropped) queuedBytes_ -= job.packet ? job.packet->dataLength : 0;
  guard.unlock();
  dropped.clear();
  room_.notify_all();
}

}  // namespace qor::launcher
