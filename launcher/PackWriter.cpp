#include "launcher/PackWriter.h"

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

PackWriter::PackWriter(size_t maxQueuedBytes, const StartThread& startThread, PackTimings* timings)
    : maxQueuedBytes_(maxQueuedBytes),
      timings_(timings),
      thread_(startThread ? startThread([this] { Run(); }) : std::thread([this] { Run(); })) {}

PackWriter::~PackWriter() { Stop(); }

void PackWriter::Stop() {
  {
    std::lock_guard guard(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void PackWriter::Write(PackFile& file, uint64_t offset, Packet packet, size_t dataOffset, uint32_t length) {
  // The whole packet is held, whatever part of it is data.
  const size_t bytes = packet->dataLength;
  std::unique_lock guard(lock_);
  // An empty queue takes any packet, so that one larger than the bound still goes.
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
  jobs_.push_back(Job{&file, false, offset, std::move(packet), dataOffset, length, {}});
  guard.unlock();
  wake_.notify_one();
}

void PackWriter::Finish(PackFile& file, std::string failure) {
  {
    std::lock_guard guard(lock_);
    if (error_ || stop_) return;
    jobs_.push_back(Job{&file, true, 0, nullptr, 0, 0, std::move(failure)});
  }
  wake_.notify_one();
}

PackWriter::Progress PackWriter::Take() {
  std::lock_guard guard(lock_);
  Progress progress{std::exchange(finished_, 0), error_};
  return progress;
}

bool PackWriter::IdleLocked() const { return error_ || (jobs_.empty() && !busy_); }

bool PackWriter::Idle() {
  std::lock_guard guard(lock_);
  return IdleLocked();
}

void PackWriter::WaitIdle() {
  std::unique_lock guard(lock_);
  room_.wait(guard, [&] { return IdleLocked(); });
}

void PackWriter::WaitIdleFor(std::chrono::milliseconds limit) {
  std::unique_lock guard(lock_);
  room_.wait_for(guard, limit, [&] { return IdleLocked(); });
}

bool PackWriter::Open(PackFile& file) {
  const fs::path part = PartPath(file.localPath);
  if (part.parent_path() != madeFolder_) {
    std::error_code ec;
    madeFolder_ = part.parent_path();
    PackTimer timer(timings_, PackTimings::MakeFolder);
    fs::create_directories(madeFolder_, ec);
  }
  PackTimer timer(timings_, PackTimings::CreatePart);
  if (!file.part.Open(part)) return false;
  file.hasher = std::make_unique<Sha256Hasher>();
  file.hashed = 0;
  return true;
}

// False when the job failed; the error is then set.
bool PackWriter::Do(Job& job) {
  PackFile& file = *job.file;
  if (!file.part.IsOpen() && !Open(file)) {
    std::lock_guard guard(lock_);
    error_ = "can't write " + AnsiFromPath(file.localPath);
    return false;
  }
  if (job.finish) {
    const bool done = FinishPackFile(file, timings_);
    std::lock_guard guard(lock_);
    if (!done) error_ = std::move(job.failure);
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
    std::lock_guard guard(lock_);
    error_ = "can't write " + AnsiFromPath(file.localPath);
  }
  return written;
}

void PackWriter::Run() {
  std::unique_lock guard(lock_);
  for (;;) {
    wake_.wait(guard, [&] { return stop_ || !jobs_.empty(); });
    if (stop_) break;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    queuedBytes_ -= job.packet ? job.packet->dataLength : 0;
    busy_ = true;
    guard.unlock();
    room_.notify_all();
    const bool ok = Do(job);
    job.packet.reset();
    guard.lock();
    busy_ = false;
    room_.notify_all();
    if (!ok) break;  // nothing more is written after a failure
  }
  // What still waits is dropped, its packets freed.
  std::deque<Job> dropped;
  dropped.swap(jobs_);
  queuedBytes_ = 0;
  guard.unlock();
  room_.notify_all();
}

}  // namespace qor::launcher
