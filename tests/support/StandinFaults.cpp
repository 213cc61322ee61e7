#include "tests/support/StandinFaults.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qor::test {

std::vector<std::string> StandinFaults(const std::filesystem::path& gameFolder) {
  std::vector<std::string> faults;
  std::ifstream in(gameFolder / "standin_calls.log", std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("fault: ", 0) == 0) faults.push_back(line);
  }
  return faults;
}

void ExpectNoStandinFaults(const std::filesystem::path& gameFolder) {
  const std::vector<std::string> faults = StandinFaults(gameFolder);
  std::string text;
  for (const std::string& fault : faults) text += "\n  " + fault;
  EXPECT_TRUE(faults.empty()) << "the stand-in game refused the client's calls:" << text;
}

}  // namespace qor::test
