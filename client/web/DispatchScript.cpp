#include "client/web/DispatchScript.h"

#include <nlohmann/json.hpp>

namespace qor::client {

std::string BuildDispatchScript(const std::string& event, const std::string& json) {
  std::string name = nlohmann::json(event).dump();
  std::string text = nlohmann::json(json).dump();
  return "window.qor && window.qor._dispatch(" + name + "," + text + ");";
}

}  // namespace qor::client
