// A server's resource lists and resource files against the client's download and its cache. Segments
// split at 0xFF 0xFE; a segment's first byte picks a list (even) or a file (odd). Whatever arrives, the
// cache holds only files named by their own content's digest.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "client/net/NetClient.h"
#include "shared/Sha256.h"
#include "tests/net/fakes/RecordingGame.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class CheckingListener : public qor::client::ScriptListener {
 public:
  void OnResourceStart(const std::string&, const std::vector<File>& files) override {
    if (files.size() > 256) std::abort();
  }
  void OnResourceStop(const std::string&) override {}
  void OnServerEvent(const std::string&, const std::string&, const std::vector<qor::ScriptValue>&) override {}
  void OnStopAll() override {}
  void OnLocalEvent(const std::string&, const std::vector<qor::ScriptValue>&) override {}
};

void CheckCache(const fs::path& cache) {
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(cache)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto digest = qor::Sha256(bytes.data(), bytes.size());
    const std::string hex = digest ? qor::Sha256Hex(*digest) : std::string();
    if (entry.path().filename() != hex || entry.path().parent_path() != cache / hex.substr(0, 2)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The client's log writes each line to standard output; the fuzzer reports on standard error.
  std::freopen("/dev/null", "w", stdout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The cache lives as long as the process: later inputs meet what earlier ones stored.
  static const qor::test::TempFolder cache;
  qor::test::RecordingGame game;
  CheckingListener listener;
  qor::client::NetClient net(&game, "fuzz", nullptr, qor::test::ClockOptions([] { return int64_t{0}; }));
  net.SetListener(&listener);
  net.SetCacheFolder(cache.path().wstring());
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start < input.size()) {
    size_t end = input.find("\xFF\xFE", start);
    if (end == std::string_view::npos) end = input.size();
    std::string message(input.substr(start, end - start));
    start = end + 2;
    if (message.empty()) continue;
    message[0] = static_cast<char>(message[0] & 1 ? qor::client::ServerMsg::ResourceFile
                                                  : qor::client::ServerMsg::ResourceManifest);
    net.HandlePacket(reinterpret_cast<const uint8_t*>(message.data()), message.size());
  }
  net.LoadProgress();
  CheckCache(cache.path());
  return 0;
}
