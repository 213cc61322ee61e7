#pragma once
// What the master list service answers, and how a fetch changes the published list.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::launcher {

enum MasterListState : int {
  kMasterListLoading = 0,
  kMasterListLoaded = 1,
  kMasterListFailed = 2,
};

inline constexpr size_t kMasterListBodyMax = 4194303;  // 4 MiB minus one
inline constexpr size_t kMasterListAddressMax = 2000;

struct MasterListSnapshot {
  int state = kMasterListLoading;
  std::vector<std::string> addresses;
  std::string error;
  uint64_t generation = 0;
};

// The usable addresses in document order (none holding a control byte), or nullopt when the body is no list
// of servers.
std::optional<std::vector<std::string>> ParseMasterList(std::string_view body,
                                                        size_t maxAddresses = kMasterListAddressMax);

// A failure keeps the addresses it had; a success replaces them, and the generation moves only when
// they differ.
void PublishMasterListResult(MasterListSnapshot& published, const std::string& error,
                             std::vector<std::string> addresses);

}  // namespace qor::launcher
