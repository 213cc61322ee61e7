#include "client/game/packs/PackContentFile.h"

#include <fmt/format.h>

#include <fstream>
#include <system_error>

#include "shared/AsciiText.h"
#include "shared/Log.h"
#include "shared/NarrowPath.h"

namespace fs = std::filesystem;

namespace qor::client {
namespace {

bool EndsWithIgnoringCase(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && AsciiLower(text.substr(text.size() - end.size())) == end;
}

// Element by element: a separator replaced after narrowing could be the second byte of a character.
std::string GenericUtf8(const fs::path& path) {
  std::string text;
  for (const fs::path& element : path) {
    if (!text.empty()) text += '/';
    text += Utf8FromPath(element);
  }
  return text;
}

std::string Destination(const std::string& key) {
  if (key.size() >= 10 && key.starts_with("/game_edit")) {
    const std::string rest = key.substr(10);
    return rest.empty() ? "/" : rest;
  }
  return key;
}

}  // namespace

std::string XmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::optional<PackKeys> CollectPackKeys(const fs::path& packFolder) {
  PackKeys keys;
  std::error_code ec;
  fs::recursive_directory_iterator it(packFolder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code type;
    if (!it->is_regular_file(type)) continue;
    const fs::path rel = it->path().lexically_relative(packFolder);
    if (rel == "content") continue;
    keys["/" + GenericUtf8(rel.parent_path())].push_back("/" + Utf8FromPath(rel.filename()));
  }
  if (ec) return std::nullopt;
  return keys;
}

PackContent BuildPackContentText(const std::string& virtualName, int order, const PackKeys& keys,
                                 const std::function<bool(const fs::path&)>& gameHas) {
  PackContent content;
  std::string& t = content.text;
  const std::string name = XmlEscape(virtualName);
  t += fmt::format(
      "<Package Name=\"{}\" Order=\"{}\" Version=\"1\" Id=\"{}\" BuildVersion=\"\" BuildInfo=\"qor server "
      "pack\">\r\n\t<Mounts>\r\n",
      name, order, order);
  for (const auto& [key, entries] : keys) {
    t += fmt::format("\t\t<Mount>\r\n\t\t\t<Src>{}</Src>\r\n\t\t\t<Dst>{}</Dst>\r\n\t\t\t<Files>\r\n", XmlEscape(key),
                     XmlEscape(Destination(key)));
    for (const std::string& entry : entries) t += fmt::format("\t\t\t\t<File Name=\"{}\" />\r\n", XmlEscape(entry));
    t += "\t\t\t</Files>\r\n\t\t</Mount>\r\n";
  }
  t += "\t</Mounts>\r\n";

  const auto addContent = [&](const std::string& model, const char* type, const std::string& modelName, bool suit) {
    t += fmt::format(
        "\t<Content Name=\"{}\" Type=\"{}\">\r\n\t\t<Params>\r\n\t\t\t<Param Name=\"ModelName\">{}</Param>\r\n",
        XmlEscape(model), type, XmlEscape(modelName));
    if (suit) t += "\t\t\t<Param Name=\"ColorId\">0</Param>\r\n";
    t += "\t\t</Params>\r\n\t</Content>\r\n";
  };
  for (const auto& [key, entries] : keys) {
    const std::string lowerKey = AsciiLower(key);
    const bool cars = lowerKey == "/sds/cars", wardrobe = lowerKey == "/sds/wardrobe";
    if (!cars && !wardrobe) continue;
    for (const std::string& entry : entries) {
      const std::string file = entry.substr(1);
      const fs::path path = PathFromUtf8(file);
      if (Utf8FromPath(path.extension()) != ".sds") continue;
      const std::string stem = Utf8FromPath(path.stem());
      if (cars) {
        if (stem.size() > 2 && EndsWithIgnoringCase(stem, "_z")) continue;
        if (gameHas(fs::path("cars") / path)) continue;
        addContent(stem, "Car", stem, false);
        ++content.cars;
      } else {
        if (stem.size() <= 5 || !EndsWithIgnoringCase(stem, "_coat")) continue;
        if (gameHas(fs::path("wardrobe") / path)) continue;
        addContent(stem, "Suit", AsciiUpper(stem), true);
        ++content.suits;
      }
    }
  }
  t += "</Package>\r\n";
  return content;
}

ContentFileResult WritePackContentFile(const PackMount& mount, int order, const fs::path& gameSdsFolder) {
  const std::string name = Utf8FromPath(mount.virtualName);
  const auto keys = CollectPackKeys(mount.packFolder);
  if (!keys) return ContentFileResult::WalkFailed;
  const PackContent content = BuildPackContentText(name, order, *keys, [&](const fs::path& relative) {
    std::error_code ec;
    return fs::exists(gameSdsFolder / relative, ec);
  });
  if (content.cars + content.suits > 0) {
    LogFormat("[dlc] {}: registered {} new car(s) and {} new suit(s)", name, content.cars, content.suits);
  }
  std::ofstream out(mount.packFolder / "content", std::ios::binary | std::ios::trunc);
  out << "\xEF\xBB\xBF" << content.text;
  out.close();
  if (!out) {
    LogFormat("[dlc] could not write a content file for {}", name);
    return ContentFileResult::WriteFailed;
  }
  LogFormat("[dlc] wrote a content file for {} ({} folders)", name, keys->size());
  return ContentFileResult::Written;
}

}  // namespace qor::client
