#include "launcher/SteamLibraryFile.h"

#include <regex>

namespace qor::launcher {

std::string UnescapeVdfBackslashes(std::string_view value) {
  std::string result;
  result.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    result.push_back(value[i]);
    if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == '\\') {
      ++i;
    }
  }
  return result;
}

std::vector<std::string> LibraryFolderPaths(std::string_view content) {
  static const std::regex pathEntry(R"re("path"\s+"([^"]+)")re", std::regex::ECMAScript);
  std::vector<std::string> paths;
  for (std::cregex_iterator it(content.data(), content.data() + content.size(), pathEntry), end; it != end; ++it) {
    paths.push_back(UnescapeVdfBackslashes((*it)[1].str()));
  }
  return paths;
}

}  // namespace qor::launcher
