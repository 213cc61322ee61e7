// Arbitrary bytes as server messages, against recording fakes. One input holds several messages split
// at 0xFF 0xFE, so that later messages meet the players, vehicles and objects that earlier ones made.
// Whatever arrives, nothing is written outside the client's cache folder.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string_view>

#include "client/net/NetClient.h"
#include "tests/net/fakes/RecordingGame.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

std::set<fs::path> WorkingFolderEntries() {
  std::set<fs::path> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::current_path())) entries.insert(entry.path());
  return entries;
}

const std::set<fs::path>& EntriesAtStart() {
  static const std::set<fs::path> entries = WorkingFolderEntries();
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The client's log writes each line to standard output; the fuzzer reports on standard error.
  std::freopen("/dev/null", "w", stdout);
  EntriesAtStart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The cache lives as long as the process: later inputs meet what earlier ones stored.
  static const qor::test::TempFolder cache;
  qor::test::RecordingGame game;
  qor::test::RecordingListener listener(nullptr);
  qor::test::RecordingPresence presence(nullptr);
  int64_t now = 0;
  qor::client::NetClient net(&game, "fuzz", &presence, qor::test::ClockOptions([&] { return now; }));
  net.SetListener(&listener);
  net.SetChatSink([](const std::string&, uint32_t) {});
  net.SetCacheFolder(cache.path().wstring());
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
  if (WorkingFolderEntries() != EntriesAtStart()) std::abort();
  return 0;
}
