#include "client/web/PageFiles.h"

#include <utility>

#include "shared/HexDigit.h"

namespace qor::client {

std::string MimeTypeForPath(std::string_view path) {
  static const std::pair<std::string_view, std::string_view> kTypes[] = {
      {"html", "text/html"},      {"htm", "text/html"},         {"css", "text/css"},          {"js", "text/javascript"},
      {"mjs", "text/javascript"}, {"json", "application/json"}, {"map", "application/json"},  {"png", "image/png"},
      {"jpg", "image/jpeg"},      {"jpeg", "image/jpeg"},       {"gif", "image/gif"},         {"webp", "image/webp"},
      {"svg", "image/svg+xml"},   {"woff", "font/woff"},        {"woff2", "font/woff2"},      {"ttf", "font/ttf"},
      {"otf", "font/otf"},        {"mp3", "audio/mpeg"},        {"ogg", "audio/ogg"},         {"wav", "audio/wav"},
      {"mp4", "video/mp4"},       {"webm", "video/webm"},       {"wasm", "application/wasm"}, {"ico", "image/x-icon"},
      {"txt", "text/plain"},      {"xml", "application/xml"},
  };
  size_t dot = path.rfind('.');
  if (dot != std::string_view::npos) {
    std::string_view extension = path.substr(dot + 1);
    for (auto& [ext, type] : kTypes) {
      if (ext == extension) return std::string(type);
    }
  }
  return "application/octet-stream";
}

std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    int high = HexDigit(text[i + 1]);
    int low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

const std::string* FindPageFile(const WebFileMap& files, const std::string& path) {
  if (auto it = files.find(path); it != files.end()) return &it->second.str();
  if (path.find('%') == std::string::npos) return nullptr;
  auto decoded = PercentDecode(path);
  if (!decoded) return nullptr;
  auto it = files.find(*decoded);
  return it == files.end() ? nullptr : &it->second.str();
}

}  // namespace qor::client
