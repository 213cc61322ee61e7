// Prints, as a JSON array, the `_dispatch` calls that the layer's own encoder makes for texts that are hard to
// carry into a page: {event, json, script} each.

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "client/web/DispatchScript.h"

int main() {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"quote\"d", "{\"s\":\"he said \\\"hi\\\"\"}"},
      {"back\\slash", "{\"path\":\"C:\\\\games\\\\x\"}"},
      {"control\x01\t\n", "{\"s\":\"tab\\tnewline\\nnul\\u0000\"}\n"},
      {"separators\xE2\x80\xA8\xE2\x80\xA9", "{\"s\":\"\xE2\x80\xA8|\xE2\x80\xA9\"}"},
      {"</script>", "{\"html\":\"</script><script>window.__injected=1</script>\"}"},
      {"\xC3\xBCn\xC3\xAF \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80",
       "[\"\xC3\xBC\",\"\xE6\x97\xA5\",\"\xF0\x9F\x98\x80\"]"},
      {"constructor", "[1,2]"},
      {"__proto__", "\"proto\""},
      {"toString", "null"},
      {"'); window.__injected=2; ('", "{\"a\":\"'); window.__injected=3; ('\"}"},
  };
  nlohmann::json out = nlohmann::json::array();
  for (auto& [event, json] : cases) {
    out.push_back({{"event", event}, {"json", json}, {"script", qor::client::BuildDispatchScript(event, json)}});
  }
  std::string text = out.dump();
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
