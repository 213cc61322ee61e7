#include "launcher/MasterListDocument.h"

#include <nlohmann/json.hpp>

#include "shared/PathText.h"

namespace qor::launcher {

std::optional<std::vector<std::string>> ParseMasterList(std::string_view body, size_t maxAddresses) {
  nlohmann::json document = nlohmann::json::parse(body, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return std::nullopt;
  auto servers = document.find("servers");
  if (servers == document.end() || !servers->is_array()) return std::nullopt;

  std::vector<std::string> addresses;
  for (const nlohmann::json& server : *servers) {
    if (!server.is_object()) continue;
    auto online = server.find("online");
    if (online != server.end() && online->is_boolean() && !online->get<bool>()) continue;
    auto address = server.find("address");
    if (address == server.end() || !address->is_string()) continue;
    // A line break in it would write keys of the service's choosing into the settings file ("+" saves it).
    if (HasControlByte(address->get_ref<const std::string&>())) continue;
    if (addresses.size() < maxAddresses) addresses.push_back(address->get<std::string>());
  }
  return addresses;
}

void PublishMasterListResult(MasterListSnapshot& published, const std::string& error,
                             std::vector<std::string> addresses) {
  if (!error.empty()) {
    published.state = kMasterListFailed;
    published.error = error;
    return;
  }
  published.state = kMasterListLoaded;
  published.error.clear();
  if (addresses != published.addresses) {
    published.addresses = std::move(addresses);
    ++published.generation;
  }
}

}  // namespace qor::launcher
