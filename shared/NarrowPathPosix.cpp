#include "shared/NarrowPath.h"

namespace qor {
namespace {

// The length of the well-formed UTF-8 character at the start of `text`, or 0.
size_t Utf8CharLength(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

// Names on this platform are bytes; the native build treats them as they come.
std::filesystem::path PathFromAnsi(std::string_view text) { return std::string(text); }
std::string AnsiFromPath(const std::filesystem::path& path) { return path.native(); }

std::filesystem::path PathFromUtf8(std::string_view text) { return std::string(text); }
std::string Utf8FromPath(const std::filesystem::path& path) { return path.native(); }

// The library's own wide form knows ASCII only here and throws on anything else.
std::wstring WideFromPath(const std::filesystem::path& path) {
  std::string_view text = path.native();
  std::wstring wide;
  wide.reserve(text.size());
  while (!text.empty()) {
    const size_t length = Utf8CharLength(text);
    if (length == 0) {
      wide.push_back(L'\uFFFD');
      text.remove_prefix(1);
      continue;
    }
    char32_t code =
        length == 1 ? static_cast<unsigned char>(text[0]) : static_cast<unsigned char>(text[0]) & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    wide.push_back(static_cast<wchar_t>(code));
    text.remove_prefix(length);
  }
  return wide;
}

}  // namespace qor
