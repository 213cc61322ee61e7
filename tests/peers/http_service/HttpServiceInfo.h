#pragma once
// Where the HTTP(S) test service of the fixture listens, and its document folder.

#include <cstdint>
#include <string>

namespace qor::test {

struct HttpService {
  uint16_t httpPort = 0;
  uint16_t httpsPort = 0;
  uint16_t untrustedPort = 0;  // HTTPS with a certificate nobody here trusts

  std::string Https(const std::string& path) const;
  std::string Http(const std::string& path) const;
};

// Fails the calling test when the fixture has not started the service.
HttpService TestHttpService();

// A file the service serves at "/" + path; written whole before it becomes visible.
void ServeFile(const std::string& path, const std::string& content);
void RemoveServedFile(const std::string& path);

}  // namespace qor::test
