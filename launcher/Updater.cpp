#include "launcher/Updater.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "launcher/UpdateCleanup.h"
#include "launcher/UpdateManifest.h"
#include "shared/AsciiText.h"
#include "shared/BinaryFile.h"
#include "shared/Log.h"
#include "shared/NarrowPath.h"
#include "shared/Sha256.h"
#include "shared/UrlEscape.h"

namespace fs = std::filesystem;

namespace qor::launcher {
namespace {

constexpr size_t kManifestCap = 16777215;
constexpr int kAttempts = 3;

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

fs::path WithOld(const fs::path& path) {
  fs::path old = path;
  old += ".old";
  return old;
}

}  // namespace

std::string ReadVersionFile(const fs::path& folder) {
  std::ifstream in(folder / "VERSION.txt", std::ios::binary);
  if (!in) return {};
  std::stringstream text;
  text << in.rdbuf();
  return FirstLineTrimmed(text.str());
}

void WriteVersionFile(const fs::path& folder, const std::string& version) {
  std::ofstream out(folder / "VERSION.txt", std::ios::binary | std::ios::trunc);
  out << version << "\r\n";
}

std::string FileSha256Hex(const fs::path& path) {
  const auto digest = FileSha256(path);
  return digest ? Sha256Hex(*digest) : std::string();
}

Updater::Updater(fs::path launcherFolder, std::string manifestUrl, UpdaterOptions options)
    : folder_(std::move(launcherFolder)), manifestUrl_(std::move(manifestUrl)), options_(std::move(options)) {}

Updater::~Updater() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

void Updater::Start() {
  if (running_) return;
  if (worker_.joinable()) worker_.join();
  running_ = true;
  std::function<void()> body = [this] {
    Run();
    running_ = false;
  };
  try {
    worker_ = options_.startThread ? options_.startThread(std::move(body)) : std::thread(std::move(body));
  } catch (...) {
    running_ = false;  // no worker will ever clear it
    throw;
  }
}

UpdaterStatus Updater::Snapshot() {
  std::lock_guard guard(lock_);
  return status_;
}

void Updater::SetStatus(UpdaterState state, int errorCode, const std::string& detail) {
  std::lock_guard guard(lock_);
  status_.state = state;
  status_.errorCode = errorCode;
  status_.detail = detail;
}

void Updater::Run() {
  const std::string local = ReadVersionFile(folder_);
  if (local.empty() || manifestUrl_.empty()) return SetStatus(UpdaterState::NotApplicable, 0, "");
  SetStatus(UpdaterState::Checking, 0, "");
  const HttpFetch fetch = options_.openSession();

  std::string text;
  std::string error = fetch(manifestUrl_, [&](const uint8_t* data, size_t size) {
    text.append(reinterpret_cast<const char*>(data), size);
    return text.size() <= kManifestCap && !stop_;
  });
  if (stop_) return;
  if (!error.empty()) {
    LogFormat("[update] {}: {}", manifestUrl_, error);
    return SetStatus(UpdaterState::Failed, kManifestDownload, "");
  }

  UpdateManifest manifest;
  try {
    manifest = ParseUpdateManifest(text);
  } catch (const std::exception& e) {
    LogFormat("[update] bad manifest: {}", e.what());
    return SetStatus(UpdaterState::Failed, kBadManifest, "");
  }
  {
    std::lock_guard guard(lock_);
    status_.remoteVersion = manifest.version;
  }
  if (manifest.version == local) return SetStatus(UpdaterState::UpToDate, 0, "");
  LogFormat("[update] {} -> {}", local, manifest.version);

  std::vector<const ManifestFile*> needed;
  uint64_t total = 0;
  for (const ManifestFile& file : manifest.files) {
    if (stop_) return;
    const fs::path target = folder_ / file.widePath;
    std::error_code ec;
    const bool current =
        fs::exists(target, ec) && fs::file_size(target, ec) == file.size && !ec && FileSha256Hex(target) == file.sha256;
    if (current) continue;
    needed.push_back(&file);
    total = file.size > UINT64_MAX - total ? UINT64_MAX : total + file.size;
  }
  if (needed.empty()) {
    WriteVersionFile(folder_, manifest.version);
    return SetStatus(UpdaterState::UpToDate, 0, "");
  }

  {
    std::FILE* probe = OpenBinaryForWriting(folder_ / ".qor-write-test");
    if (probe == nullptr) return SetStatus(UpdaterState::NotWritable, 0, "");
    std::fclose(probe);
    std::error_code ec;
    fs::remove(folder_ / ".qor-write-test", ec);
  }
  {
    std::lock_guard guard(lock_);
    status_.state = UpdaterState::Downloading;
    status_.bytesTotal = total;
    status_.bytesDone = 0;
    status_.filesTotal = static_cast<int32_t>(needed.size());
    status_.filesDone = 0;
  }
  const fs::path stage = folder_ / "update" / "stage";
  std::error_code ignored;
  fs::remove_all(stage, ignored);
  const std::string base = DownloadBase(manifestUrl_, manifest.base);

  for (const ManifestFile* file : needed) {
    const fs::path staged = stage / file->widePath;
    fs::create_directories(staged.parent_path(), ignored);
    std::string lastError;
    bool good = false;
    for (int attempt = 0; attempt < kAttempts && !good; ++attempt) {
      std::FILE* out = OpenBinaryForWriting(staged);
      Sha256Hasher hasher;
      uint64_t count = 0;
      bool writeFailed = out == nullptr;
      bool overrun = false;
      lastError = fetch(base + UrlEscape(file->path), [&](const uint8_t* data, size_t size) {
        // Bytes past the listed size can only fail the check, and a body without end would fill the disk.
        if (size > file->size - count) {
          overrun = true;
          return false;
        }
        if (out == nullptr || std::fwrite(data, 1, size, out) != size) writeFailed = true;
        hasher.Update(data, size);
        count += size;
        std::lock_guard guard(lock_);
        status_.bytesDone += size;
        return !stop_.load();
      });
      if (out != nullptr && std::fclose(out) != 0) writeFailed = true;
      if (stop_) return;
      if (overrun) {
        lastError = "checksum mismatch";
      } else if (lastError.empty()) {
        const auto digest = hasher.Finish();
        if (writeFailed || count != file->size || !digest || Sha256Hex(*digest) != file->sha256) {
          lastError = "checksum mismatch";
        }
      }
      good = lastError.empty();
      if (!good) {
        std::lock_guard guard(lock_);
        status_.bytesDone -= std::min(count, status_.bytesDone);
      }
    }
    if (!good) {
      LogFormat("[update] {}: {}", file->path, lastError);
      return SetStatus(UpdaterState::Failed, kFileDownload, file->path);
    }
    std::lock_guard guard(lock_);
    ++status_.filesDone;
  }

  std::vector<std::pair<fs::path, fs::path>> replaced;
  bool replacedSelf = false;
  try {
    for (const ManifestFile* file : needed) {
      const fs::path target = folder_ / file->widePath;
      fs::create_directories(target.parent_path());
      if (fs::exists(fs::symlink_status(target))) {
        std::error_code ec;
        fs::remove(WithOld(target), ec);
        fs::rename(target, WithOld(target));
        replaced.emplace_back(target, WithOld(target));
      }
      fs::rename(stage / file->widePath, target);
      if (SameIgnoringCase(file->path, options_.ownExecutable)) replacedSelf = true;
    }
  } catch (const std::exception& e) {
    LogFormat("[update] install failed: {}", e.what());
    // Moving the old file over the new one replaces it in one step; when that fails the new file stays
    // rather than leaving nothing at the target.
    for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
      std::error_code ec;
      fs::rename(it->second, it->first, ec);
    }
    return SetStatus(UpdaterState::Failed, kInstallFailed, "");
  }

  std::vector<fs::path> pending;
  for (const auto& [target, old] : replaced) {
    std::error_code ec;
    if (!fs::remove(old, ec) || ec) pending.push_back(old);
  }
  AppendPendingOld(folder_, pending);
  WriteVersionFile(folder_, manifest.version);
  fs::remove_all(stage, ignored);
  LogFormat("[update] installed {} ({} files)", manifest.version, needed.size());
  SetStatus(replacedSelf ? UpdaterState::RestartNeeded : UpdaterState::Updated, 0, "");
}

}  // namespace qor::launcher
