#include "shared/NarrowPath.h"

namespace qor {

// Names on this platform are bytes; the native build treats them as they come.
std::filesystem::path PathFromAnsi(std::string_view text) { return std::string(text); }
std::string AnsiFromPath(const std::filesystem::path& path) { return path.native(); }
std::filesystem::path PathFromUtf8(std::string_view text) { return std::string(text); }
std::string Utf8FromPath(const std::filesystem::path& path) { return path.native(); }

}  // namespace qor
