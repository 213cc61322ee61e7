#pragma once
// How often a text holds a part, overlapping ones counted: for log lines a test waits to see n times.

#include <string_view>

namespace qor::test {

inline int Occurrences(std::string_view text, std::string_view part) {
  if (part.empty()) return 0;
  int n = 0;
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace qor::test
