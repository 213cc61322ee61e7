// The master list service's body: any bytes give a list of at most the limit, or nothing.

#include <cstdlib>
#include <string_view>

#include "launcher/MasterListDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  constexpr size_t kLimit = 3;
  const auto addresses = qor::launcher::ParseMasterList(body, kLimit);
  if (!addresses) return 0;
  if (addresses->size() > kLimit) std::abort();
  qor::launcher::MasterListSnapshot published;
  qor::launcher::PublishMasterListResult(published, "", *addresses);
  const uint64_t generation = published.generation;
  qor::launcher::PublishMasterListResult(published, "", *addresses);
  if (published.generation != generation || published.addresses != *addresses) std::abort();
  return 0;
}
