#include <gtest/gtest.h>

#include "client/runtime/ClientSettings.h"
#include "launcher/LauncherSettings.h"

namespace qor {
namespace {

TEST(ClientPort, ReadsLikeStrtolWithA32BitLongThenKeepsTheLow16Bits) {
  const struct {
    const char* text;
    uint16_t port;
  } cases[] = {
      {"27015", 27015},
      {"", 0},
      {"abc", 0},
      {"70000", 4464},
      {"99999999999", 65535},
      {"  \t42", 42},
      {"+80", 80},
      {"80x", 80},
      {"-1", 65535},
      {"65536", 0},
      {"-99999999999", 0},  // saturates at
                            // LONG_MIN, low bits 0
      {"4294967297", 65535},
      {"x80", 0},
      {"- 5", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParsePortSetting(c.text), c.port) << '"' << c.text << '"';
}

TEST(HostPort, ParsesWhatThePlayerTypes) {
  const struct {
    const char* text;
    bool ok;
    const char* host;  // expected host output ("unchanged" keeps the initial value)
    uint16_t port;     // expected port output
  } cases[] = {
      {"  10.0.0.5  ", true, "10.0.0.5", 27015},
      {"10.0.0.5:080", true, "10.0.0.5", 80},
      {"10.0.0.5:80x", true, "10.0.0.5", 80},
      {"play.example.org:27016", true, "play.example.org", 27016},
      {"10.0.0.5:65535", true, "10.0.0.5", 65535},
      {"10.0.0.5: 7777", true, "10.0.0.5", 7777},
      {"a:b:9", true, "a:b", 9},
      {"10.0.0.5:0", false, "unchanged", 27015},
      {"10.0.0.5:65536", false, "unchanged", 27015},
      {"10.0.0.5:", false, "unchanged", 27015},
      {"10.0.0.5:-80", false, "unchanged", 27015},
      {"10.0.0.5:18446744073709551696", false, "unchanged", 27015},  // 20 digits, would wrap to 80
      {":27015", false, "", 27015},
  };
  for (const auto& c : cases) {
    std::string host = "unchanged";
    uint16_t port = 1;
    EXPECT_EQ(launcher::ParseHostPort(c.text, host, port), c.ok) << c.text;
    EXPECT_EQ(host, c.host) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
}

TEST(HostPort, BlankOrEmptyTextChangesNothing) {
  for (const char* text : {"", "   "}) {
    std::string host = "kept";
    uint16_t port = 1234;
    EXPECT_FALSE(launcher::ParseHostPort(text, host, port));
    EXPECT_EQ(host, "kept");
    EXPECT_EQ(port, 1234);
  }
}

}  // namespace
}  // namespace qor
