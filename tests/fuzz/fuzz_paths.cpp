// Paths and URLs from outside: a page's request URLs and file names as a server's resource gives them,
// the relative paths and pack names of a server's pack list or an update manifest, the folder made from a
// server's host name, and the game paths made from a server's skin and car model names.

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "client/game/engine/ModelNameRule.h"
#include "client/game/remote/CharacterModels.h"
#include "client/game/vehicles/SyncedVehicleRules.h"
#include "client/web/PageFiles.h"
#include "client/web/PageOrigin.h"
#include "launcher/PackPaths.h"
#include "shared/HexDigit.h"
#include "shared/NarrowPath.h"
#include "shared/PathText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qor;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // A page name, then the URL its page asks for.
  const size_t split = input.find('\n');
  const std::string_view page = input.substr(0, split);
  const std::string_view url = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

  const client::PageRequest request = client::ClassifyPageRequest(url, page);
  if (request.kind != client::PageRequest::Outside && !client::IsUnderPageOrigin(url)) std::abort();
  if (request.kind == client::PageRequest::ThisPage) {
    if (request.path.find_first_of("?#") != std::string::npos) std::abort();
    const client::WebFileMap files{{request.path, "a"}, {"index.html", "b"}};
    if (client::FindPageFile(files, request.path) == nullptr) std::abort();
    client::MimeTypeForPath(request.path);
  }
  // A page's own URL is its page whatever its path, once the path has no '?' or '#'.
  const std::string path(url.substr(0, url.find_first_of("?#")));
  const client::PageRequest own = client::ClassifyPageRequest(client::PageUrl(page, path), page);
  if (own.kind != client::PageRequest::ThisPage || own.path != path) std::abort();
  // The page prefix is as the browser writes it: nothing in it that the browser would escape, unescape or resolve.
  const std::string prefix = "/" + client::PagePrefix(page).substr(client::PageOriginPrefix().size());
  auto unreserved = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("-._~").find(c) != std::string_view::npos;
  };
  for (size_t at = 0; at < prefix.size(); ++at) {
    if (unreserved(prefix[at]) || prefix[at] == '/') continue;
    if (prefix[at] != '%' || at + 2 >= prefix.size()) std::abort();
    const int high = HexDigit(prefix[at + 1]), low = HexDigit(prefix[at + 2]);
    if (high < 0 || low < 0 || unreserved(static_cast<char>(high * 16 + low))) std::abort();
    at += 2;
  }
  if (prefix.find("/./") != std::string::npos || prefix.find("/../") != std::string::npos) std::abort();
  if (const auto decoded = client::PercentDecode(input); decoded && decoded->size() > input.size()) std::abort();

  const std::filesystem::path relative = PathFromUtf8(input);
  const std::filesystem::path folder = std::filesystem::path("packs") / "server" / "pack";
  if (launcher::IsSafeRelativePath(WideFromPath(relative)) &&
      !launcher::IsInsideFolder(folder, (folder / relative).lexically_normal())) {
    std::abort();
  }
  if (launcher::IsSafePackName(input) && !launcher::IsSafeRelativePath(std::wstring(input.begin(), input.end()))) {
    std::abort();
  }
  const std::string server = launcher::ServerFolderName(input, 27015);
  if (server.find_first_of("/\\:") != std::string::npos ||
      !launcher::IsSafeRelativePath(std::wstring(server.begin(), server.end()))) {
    std::abort();
  }
  // A model name the rule lets through stays names in the game's package paths.
  if (client::IsModelName(input)) {
    for (const std::string& path : {client::CharacterModelPath(std::string(input)), client::CarModelPath(input)}) {
      if (!launcher::IsSafeRelativePath(std::wstring(path.begin() + 1, path.end()))) std::abort();
    }
  }
  ParentFolder(WideFromPath(relative));
  return 0;
}
