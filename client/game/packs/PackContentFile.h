#pragma once
// The package file "content" that tells the game which folders a pack mounts and which new cars
// and suits it brings.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/game/packs/PackMount.h"

namespace qor::client {

// Folder key ("/sub/folder", "/" at the top) to its file entries ("/name.ext") in walk order, in UTF-8 like the
// package file they go into.
using PackKeys = std::map<std::string, std::vector<std::string>>;

// Walks the pack folder; nothing when the walk fails part-way.
std::optional<PackKeys> CollectPackKeys(const std::filesystem::path& packFolder);

struct PackContent {
  std::string text;  // UTF-8, CR LF line ends
  int cars = 0;
  int suits = 0;
};

// `gameHas(relative)` tells whether the game's own sds folder already has "cars\x.sds" and the like.
PackContent BuildPackContentText(const std::string& virtualName, int order, const PackKeys& keys,
                                 const std::function<bool(const std::filesystem::path&)>& gameHas);

enum class ContentFileResult { Written, WriteFailed, WalkFailed };

// Builds and writes the file, logging what it did. A pack whose folder can't be walked is left to
// the caller to skip.
ContentFileResult WritePackContentFile(const PackMount& mount, int order, const std::filesystem::path& gameSdsFolder);

// & < > and " as entities.
std::string XmlEscape(const std::string& text);

}  // namespace qor::client
