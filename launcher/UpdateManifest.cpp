#include "launcher/UpdateManifest.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "launcher/PackPaths.h"
#include "shared/NarrowPath.h"

namespace qor::launcher {
namespace {

// A size must be a whole count of bytes that fits: a negative, infinite or huge number is no size.
uint64_t ReadSize(const nlohmann::json& value) {
  if (value.is_number_unsigned()) return value.get<uint64_t>();
  if (value.is_number_integer()) {
    if (value.get<int64_t>() < 0) throw std::runtime_error("bad size " + value.dump());
    return static_cast<uint64_t>(value.get<int64_t>());
  }
  if (!value.is_number()) throw std::runtime_error("bad size " + value.dump());
  const double size = value.get<double>();
  if (!std::isfinite(size) || size < 0 || size >= 18446744073709551616.0) {
    throw std::runtime_error("bad size " + value.dump());
  }
  return static_cast<uint64_t>(size);
}

}  // namespace

UpdateManifest ParseUpdateManifest(std::string_view text) {
  const nlohmann::json json = nlohmann::json::parse(text);
  UpdateManifest manifest;
  manifest.version = json.at("version").get<std::string>();
  // The installed version is kept in "VERSION.txt" as one trimmed line; any other version would never read
  // back as installed, and an empty one would end every later update.
  if (manifest.version.empty() || FirstLineTrimmed(manifest.version) != manifest.version) {
    throw std::runtime_error("bad version " + nlohmann::json(manifest.version).dump());
  }
  manifest.base = json.contains("base") ? json.at("base").get<std::string>() : std::string();
  const nlohmann::json& files = json.at("files");
  if (!files.is_array()) throw std::runtime_error("\"files\" is not an array");
  // Installing one file twice, or a file and its ".old" name, would move an original aside and then delete
  // it.
  std::set<std::wstring> seen;
  for (const nlohmann::json& entry : files) {
    ManifestFile file;
    file.path = entry.at("path").get<std::string>();
    std::string generic = file.path;  // '\' separates on Windows; keep it so everywhere
    std::replace(generic.begin(), generic.end(), '\\', '/');
    file.widePath = PathFromUtf8(generic);
    if (!IsSafeRelativePath(WideFromPath(file.widePath))) throw std::runtime_error("bad path " + file.path);
    const std::wstring identity = PathIdentity(WideFromPath(file.widePath));
    // The folder "update" holds the updater's own work: the staging folder and the list of files to delete.
    if (identity == L"UPDATE" || identity.starts_with(L"UPDATE/")) throw std::runtime_error("bad path " + file.path);
    if (!seen.insert(identity).second) throw std::runtime_error("path listed twice " + file.path);
    const bool clashes = seen.count(identity + L".OLD") != 0 ||
                         (identity.ends_with(L".OLD") && seen.count(identity.substr(0, identity.size() - 4)) != 0);
    if (clashes) throw std::runtime_error("path listed with its old name " + file.path);
    file.size = ReadSize(entry.at("size"));
    file.sha256 = entry.at("sha256").get<std::string>();
    manifest.files.push_back(std::move(file));
  }
  return manifest;
}

std::string DownloadBase(std::string_view manifestUrl, std::string_view base) {
  const size_t slash = manifestUrl.rfind('/');
  std::string prefix = slash == std::string_view::npos ? std::string() : std::string(manifestUrl.substr(0, slash + 1));
  return prefix + std::string(base);
}

std::string FirstLineTrimmed(std::string_view text) {
  std::string_view line = text.substr(0, text.find('\n'));
  while (!line.empty() && std::string_view(" \t\r\n\v\f").find(line.back()) != std::string_view::npos) {
    line.remove_suffix(1);
  }
  return std::string(line);
}

}  // namespace qor::launcher
