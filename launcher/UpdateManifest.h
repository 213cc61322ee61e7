#pragma once
// The self-update's manifest and URL rules; no network, no files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qor::launcher {

struct ManifestFile {
  std::string path;  // as written in the manifest
  std::filesystem::path widePath;
  uint64_t size = 0;
  std::string sha256;  // compared as text
};

struct UpdateManifest {
  std::string version;
  std::string base;
  std::vector<ManifestFile> files;
};

// Throws on anything that is not a whole, safe manifest; the message says what.
UpdateManifest ParseUpdateManifest(std::string_view text);

// The manifest URL up to and including its last '/', followed by the manifest's base.
std::string DownloadBase(std::string_view manifestUrl, std::string_view base);

// The first line without its trailing white space.
std::string FirstLineTrimmed(std::string_view text);

}  // namespace qor::launcher
