// Arbitrary bytes as server messages, against recording fakes. One input holds several messages split
// at 0xFF 0xFE, so that later messages meet the players, vehicles and objects that earlier ones made.

#include <cstdio>
#include <string_view>

#include "client/runtime/NetClient.h"
#include "tests/net/fakes/RecordingGame.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The client's log writes each line to standard output; the fuzzer reports on standard error.
  std::freopen("/dev/null", "w", stdout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qor::testing::RecordingGame game;
  qor::testing::RecordingListener listener(nullptr);
  qor::testing::RecordingPresence presence(nullptr);
  int64_t now = 0;
  qor::client::NetClient net(&game, "fuzz", &presence, qor::testing::ClockOptions([&] { return now; }));
  net.SetListener(&listener);
  net.SetChatSink([](const std::string&, uint32_t) {});
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find("\xFF\xFE", start);
    if (end == std::string_view::npos) end = input.size();
    net.HandlePacket(data + start, end - start);
    now += 1'000'000;
    start = end + 2;
  }
  net.LoadProgress();
  net.Reset();
  return 0;
}
