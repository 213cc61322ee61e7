// The self-update's manifest as the update server may send it. What it accepts must name only safe
// relative paths, and the URL rules must hold for whatever it carries.

#include <cstdlib>
#include <exception>
#include <string_view>

#include "launcher/PackPaths.h"
#include "launcher/UpdateManifest.h"
#include "shared/NarrowPath.h"
#include "shared/UrlEscape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  qor::launcher::UpdateManifest manifest;
  try {
    manifest = qor::launcher::ParseUpdateManifest(text);
  } catch (const std::exception&) {
    return 0;
  }
  const std::string base = qor::launcher::DownloadBase("https://updates.example/qor/manifest.json", manifest.base);
  if (base.rfind("https://updates.example/qor/", 0) != 0) std::abort();
  for (const qor::launcher::ManifestFile& file : manifest.files) {
    if (!qor::launcher::IsSafeRelativePath(qor::WideFromPath(file.widePath))) std::abort();
    const std::string escaped = qor::UrlEscape(file.path);
    // Only '/' may separate in a URL path: every other byte that means something to a URL is escaped.
    if (escaped.find_first_of("\\?#: ") != std::string::npos) std::abort();
  }
  qor::launcher::FirstLineTrimmed(manifest.version);
  return 0;
}
