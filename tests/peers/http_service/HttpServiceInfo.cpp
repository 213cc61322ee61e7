#include "tests/peers/http_service/HttpServiceInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qor::test {
namespace {

const std::filesystem::path kServiceDir = QOR_HTTP_SERVICE_DIR;

}  // namespace

std::string HttpService::Https(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(httpsPort) + path;
}

std::string HttpService::Http(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(httpPort) + path;
}

HttpService TestHttpService() {
  HttpService service;
  std::ifstream info(kServiceDir / "info.txt");
  info >> service.httpPort >> service.httpsPort >> service.untrustedPort;
  EXPECT_TRUE(info) << "no HTTP service: run through ctest, whose fixture starts it";
  return service;
}

void ServeFile(const std::string& path, const std::string& content) {
  std::filesystem::path full = kServiceDir / "docroot" / path;
  std::filesystem::create_directories(full.parent_path());
  std::filesystem::path part = full;
  part += ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  std::filesystem::rename(part, full);
}

void RemoveServedFile(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(kServiceDir / "docroot" / path, ignored);
}

}  // namespace qor::test
