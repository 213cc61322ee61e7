#include "launcher/HttpClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/peers/http_service/HttpServiceInfo.h"

namespace qor::launcher {
namespace {

class HttpClientTest : public testing::Test {
 protected:
  void SetUp() override {
    service_ = test::TestHttpService();
    session_ = WinHttpSession(L"qor-launcher", timeouts_);
    ASSERT_NE(session_, nullptr);
  }
  void TearDown() override {
    if (session_) WinHttpCloseHandle(session_);
  }

  // The error text; the body and its block sizes go to body_ and blocks_.
  std::string Get(const std::string& url, size_t stopAfterBlocks = SIZE_MAX) {
    body_.clear();
    blocks_.clear();
    return HttpGet(session_, url, [&](const uint8_t* data, size_t size) {
      body_.append(reinterpret_cast<const char*>(data), size);
      blocks_.push_back(size);
      return blocks_.size() < stopAfterBlocks;
    });
  }

  test::HttpService service_;
  HttpTimeouts timeouts_;
  HINTERNET session_ = nullptr;
  std::string body_;
  std::vector<size_t> blocks_;
};

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

TEST_F(HttpClientTest, StreamsA200BodyOverVerifiedHttpsInBlocks) {
  EXPECT_EQ(Get(service_.Https("/bytes/300000")), "");
  EXPECT_EQ(body_, Pattern(300000));
  EXPECT_GT(blocks_.size(), 1u);
  for (size_t block : blocks_) EXPECT_LE(block, 65536u);
}

TEST_F(HttpClientTest, SendsNoCacheAndTheUserAgent) {
  EXPECT_EQ(Get(service_.Https("/headers")), "");
  EXPECT_EQ(body_, "Cache-Control: no-cache\nUser-Agent: qor-launcher\n");
}

TEST_F(HttpClientTest, PlainHttpForHttpUrlsOnly) {
  EXPECT_EQ(Get(service_.Http("/bytes/10")), "");
  EXPECT_EQ(body_, Pattern(10));
  // An https URL speaks TLS even to the plain port.
  std::string error = Get("https://127.0.0.1:" + std::to_string(service_.httpPort) + "/bytes/10");
  EXPECT_EQ(error.rfind("no answer (", 0), 0u) << error;
  EXPECT_TRUE(body_.empty());
}

TEST_F(HttpClientTest, CertificateFromAnUntrustedAuthorityIsRefused) {
  // Both servers' certificates are made alike; only the authority that signed them differs.
  std::string error = Get("https://127.0.0.1:" + std::to_string(service_.untrustedPort) + "/bytes/10");
  EXPECT_EQ(error.rfind("no answer (", 0), 0u) << error;
  EXPECT_TRUE(blocks_.empty());
  EXPECT_EQ(Get(service_.Https("/bytes/10")), "");
}

TEST_F(HttpClientTest, StatusOtherThan200IsAnErrorAndTheBodyIsNotRead) {
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {"/status/404", "HTTP 404"}, {"/no-such-file", "HTTP 404"},
      {"/status/304", "HTTP 304"}, {"/status/300", "HTTP 300"},  // a redirect WinHTTP never follows by itself
      {"/status/500", "HTTP 500"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Get(service_.Https(c.path)), c.error) << c.path;
    EXPECT_TRUE(blocks_.empty()) << c.path;
  }
}

TEST_F(HttpClientTest, EmptyBodySucceedsWithoutCallingTheSink) {
  EXPECT_EQ(Get(service_.Https("/bytes/0")), "");
  EXPECT_TRUE(blocks_.empty());
}

TEST_F(HttpClientTest, SinkThatSaysStopCancels) {
  EXPECT_EQ(Get(service_.Https("/bytes/300000"), 1), "cancelled");
  EXPECT_EQ(blocks_.size(), 1u);
}

TEST_F(HttpClientTest, StalledBodyIsCutOffByTheReceiveTimeout) {
  WinHttpCloseHandle(session_);
  timeouts_.receiveMs = 400;
  session_ = WinHttpSession(L"qor-launcher", timeouts_);
  std::string error = Get(service_.Https("/stall/1000"));
  // Windows reports ERROR_WINHTTP_TIMEOUT; Wine passes the socket's WSAETIMEDOUT through.
  EXPECT_TRUE(error == "download cut off (12002)" || error == "download cut off (10060)") << error;
  EXPECT_EQ(body_, std::string(body_.size(), 'x'));
}

TEST_F(HttpClientTest, AddressErrorsNeedNoNetwork) {
  EXPECT_EQ(Get("127.0.0.1/api/servers"), "bad address 127.0.0.1/api/servers");
  EXPECT_EQ(Get(""), "bad address ");
  EXPECT_EQ(Get("ftp://127.0.0.1/x"), "bad address ftp://127.0.0.1/x");
  std::string error = HttpGet(nullptr, service_.Https("/bytes/1"), [](const uint8_t*, size_t) { return true; });
  EXPECT_EQ(error.rfind("WinHTTP unavailable (", 0), 0u) << error;
}

TEST_F(HttpClientTest, NothingListeningIsNoAnswer) {
  // Nothing listens on the discard port here.
  EXPECT_EQ(Get("http://127.0.0.1:9/x"), "no answer (12029)");  // ERROR_WINHTTP_CANNOT_CONNECT
}

TEST_F(HttpClientTest, OpenHttpRequestFillsBothHandles) {
  HttpRequestHandles handles;
  EXPECT_EQ(OpenHttpRequest(session_, service_.Https("/bytes/1?a=b"), L"GET", handles), "");
  EXPECT_NE(handles.connection, nullptr);
  EXPECT_NE(handles.request, nullptr);
  CloseHttpRequest(handles);
  EXPECT_EQ(handles.request, nullptr);
}

}  // namespace
}  // namespace qor::launcher
