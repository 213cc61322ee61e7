#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#ifdef __linux__
#include <sys/inotify.h>
#endif
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "client/net/NetClient.h"
#include "shared/Log.h"
#include "tests/peers/game_server/GameServerPeer.h"
#include "tests/support/LargestAllocation.h"
#include "tests/support/NullGame.h"
#include "tests/support/ReferenceSha256.h"
#include "tests/support/TempFolder.h"

namespace qor::client {
namespace {

namespace fs = std::filesystem;

struct StartRecorder : ScriptListener {
  std::vector<std::pair<std::string, std::vector<File>>> started;
  void OnResourceStart(const std::string& resource, const std::vector<File>& files) override {
    started.emplace_back(resource, files);
  }
  void OnResourceStop(const std::string&) override {}
  void OnServerEvent(const std::string&, const std::string&, const std::vector<ScriptValue>&) override {}
  void OnStopAll() override {}
  void OnLocalEvent(const std::string&, const std::vector<ScriptValue>&) override {}
};

// Message bodies after their id, laid out from the wire tables.
struct Bytes {
  std::string data;
  Bytes& U8(uint8_t v) { return data.push_back(static_cast<char>(v)), *this; }
  Bytes& U16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
  Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  Bytes& Raw(const std::string& s) { return data += s, *this; }
  Bytes& Str(const std::string& s) { return U16(static_cast<uint16_t>(s.size())).Raw(s); }
  Bytes& Digest(const std::string& content) {
    const auto d = test::ReferenceSha256(content);
    return Raw(std::string(reinterpret_cast<const char*>(d.data()), d.size()));
  }
};

struct FileSpec {
  std::string path;
  std::string content;
  bool script = true;
};

class ResourceDownloadTest : public testing::Test {
 protected:
  ResourceDownloadTest() : net_(&game_, "Vito") {
    net_.SetListener(&listener_);
    net_.SetCacheFolder((folder_.path() / "cache" / "resources").wstring());
  }
  void Manifest(const std::string& name, const std::vector<FileSpec>& files, uint32_t sizeOverride = 0) {
    Bytes b;
    b.Str(name).U16(static_cast<uint16_t>(files.size()));
    for (const FileSpec& f : files) {
      b.Str(f.path).U8(f.script ? 1 : 0).U32(sizeOverride ? sizeOverride : static_cast<uint32_t>(f.content.size()));
      b.Digest(f.content);
    }
    ByteReader reader(b.data.data(), b.data.size());
    net_.OnResourceManifest(reader);
  }
  static Bytes FileMessage(const std::string& name, uint16_t index, const std::string& announced,
                           const std::string& bytes) {
    Bytes b;
    b.Str(name).U16(index).Digest(announced).U32(static_cast<uint32_t>(bytes.size())).Raw(bytes);
    return b;
  }
  void File(const Bytes& message) {
    ByteReader reader(message.data.data(), message.data.size());
    net_.OnResourceFile(reader);
  }
  void File(const std::string& name, uint16_t index, const std::string& announced, const std::string& bytes) {
    File(FileMessage(name, index, announced, bytes));
  }
  fs::path CachePath(const std::string& content) {
    const auto d = test::ReferenceSha256(content);
    std::array<uint8_t, 32> digest;
    std::copy(d.begin(), d.end(), digest.begin());
    return net_.CacheFilePath(digest);
  }
  bool Logged(const std::string& text) {
    for (const auto& line : GetRecentLogLines(20)) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  test::TempFolder folder_;
  test::NullGame game_;
  StartRecorder listener_;
  NetClient net_;
};

TEST_F(ResourceDownloadTest, DownloadsVerifiesCachesThenStartsFromTheCache) {
  Manifest("race", {{"client.lua", "print('hi')"}, {"page/index.html", "<p>", false}});
  EXPECT_TRUE(listener_.started.empty());
  EXPECT_TRUE(Logged("[client] resource race: 2 of 2 file(s) to download, 0 KB from the cache"));

  File("race", 1, "<p>", "<p>");
  File("race", 1, "<p>", "<p>");                  // a second copy is ignored
  File("race", 0, "print('hi')", "print('HI')");  // announced digest, other bytes
  EXPECT_TRUE(Logged("[client] resource race: client.lua arrived damaged"));
  EXPECT_TRUE(listener_.started.empty());
  File("race", 0, "print('hi')", "print('hi')");
  ASSERT_EQ(listener_.started.size(), 1u);
  EXPECT_EQ(listener_.started[0].second[0].content, "print('hi')");
  EXPECT_TRUE(listener_.started[0].second[0].isClientScript);
  EXPECT_FALSE(listener_.started[0].second[1].isClientScript);
  EXPECT_TRUE(fs::exists(CachePath("<p>")));
  EXPECT_EQ(CachePath("<p>").parent_path().filename().string().size(), 2u);

  // A second run: everything comes from the cache in the same call.
  Manifest("race", {{"client.lua", "print('hi')"}, {"page/index.html", "<p>", false}});
  ASSERT_EQ(listener_.started.size(), 2u);
  EXPECT_TRUE(Logged("[client] resource race (2 file(s), all from the cache)"));
}

TEST_F(ResourceDownloadTest, ACachedCopyThatDoesNotMatchIsFetchedAndOverwritten) {
  const std::string content = "return 1";
  fs::create_directories(CachePath(content).parent_path());
  std::ofstream(CachePath(content), std::ios::binary) << "return 2";  // right size, wrong bytes
  Manifest("r", {{"a.lua", content}});
  EXPECT_TRUE(listener_.started.empty());
  File("r", 0, content, content);
  ASSERT_EQ(listener_.started.size(), 1u);
  std::ifstream in(CachePath(content), std::ios::binary);
  std::string cached((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(cached, content);
}

TEST_F(ResourceDownloadTest, LimitsAndEmptyResources) {
  Manifest("empty", {});
  ASSERT_EQ(listener_.started.size(), 1u);
  EXPECT_TRUE(listener_.started[0].second.empty());

  const std::string max(1048576, 'm');
  Manifest("big", {{"max.bin", max, false}});
  File("big", 0, max, max);
  EXPECT_EQ(listener_.started.size(), 2u);

  Manifest("huge", {{"x.bin", "x", false}}, 1048577);
  EXPECT_TRUE(Logged("[client] malformed resource from the server"));
  std::vector<FileSpec> many(257, FileSpec{"f", "x", false});
  Manifest("many", many);
  EXPECT_EQ(listener_.started.size(), 2u);
  Manifest("ok", {{"a", "a", false}});
  File("ok", 0, "a", std::string(1048577, 'a'));  // over the limit: dropped
  EXPECT_EQ(listener_.started.size(), 2u);
}

#ifdef __linux__
// How often a file is opened, as the kernel sees it.
class OpenCounter {
 public:
  explicit OpenCounter(const fs::path& file) : fd_(inotify_init1(IN_NONBLOCK)) {
    // Closes between the opens, since the kernel merges identical events that follow each other unread.
    if (fd_ >= 0) inotify_add_watch(fd_, file.c_str(), IN_OPEN | IN_CLOSE_NOWRITE);
  }
  ~OpenCounter() {
    if (fd_ >= 0) close(fd_);
  }
  OpenCounter(const OpenCounter&) = delete;
  OpenCounter& operator=(const OpenCounter&) = delete;
  int Count() const {
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        opens += (event->mask & IN_OPEN) != 0;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return opens;
  }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};
#endif

// A small manifest naming one cached 1 MiB file in every entry: read and checked once, every entry gets its bytes;
// an entry of that digest but another size is still asked for.
TEST_F(ResourceDownloadTest, ADigestNamedManyTimesIsReadFromTheCacheOnce) {
  std::string big(1048576, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
  const auto reference = test::ReferenceSha256(big);
  const std::string digest(reinterpret_cast<const char*>(reference.data()), reference.size());
  std::array<uint8_t, 32> name;
  std::copy(reference.begin(), reference.end(), name.begin());
  const fs::path cached = net_.CacheFilePath(name);
  fs::create_directories(cached.parent_path());
  std::ofstream(cached, std::ios::binary) << big;
  auto manifest = [&](const std::string& name, const std::vector<uint32_t>& sizes) {
    Bytes b;
    b.Str(name).U16(static_cast<uint16_t>(sizes.size()));
    for (const uint32_t size : sizes) b.Str("same.bin").U8(0).U32(size).Raw(digest);
    ByteReader reader(b.data.data(), b.data.size());
    net_.OnResourceManifest(reader);
  };
#ifdef __linux__
  const OpenCounter opens(cached);
  ASSERT_TRUE(opens.ok());
#endif
  manifest("many", std::vector<uint32_t>(16, 1048576));
  ASSERT_EQ(listener_.started.size(), 1u);
  ASSERT_EQ(listener_.started[0].second.size(), 16u);
  const SharedBytes& first = listener_.started[0].second[0].content;
  for (const ScriptListener::File& file : listener_.started[0].second) {
    ASSERT_TRUE(file.content == big);
    EXPECT_TRUE(file.content.SharesBufferWith(first)) << "one buffer for every entry, not a copy each";
  }
#ifdef __linux__
  EXPECT_EQ(opens.Count(), 1);
#endif

  // The same digest under a size it cannot have: that entry is downloaded, the others come from the cache.
  manifest("sized", {1048576, 1048575, 1048576});
  EXPECT_TRUE(Logged("[client] resource sized: 1 of 3 file(s) to download, 2048 KB from the cache"));
  EXPECT_EQ(listener_.started.size(), 1u);
}

// A manifest of 10,000 entries naming three cached files over and over: refused as a whole before the cache is
// touched; the most it may list, 256 such entries, reads each file once and holds three buffers.
TEST_F(ResourceDownloadTest, AManifestOfManyEntriesNamingFewDigests) {
  const std::vector<std::string> contents = {std::string(65536, 'a'), std::string(65536, 'b'), "return 3"};
  for (const std::string& content : contents) {
    fs::create_directories(CachePath(content).parent_path());
    std::ofstream(CachePath(content), std::ios::binary) << content;
  }
  std::vector<Bytes> digests(3);
  for (size_t d = 0; d < 3; ++d) digests[d].Digest(contents[d]);
  const auto manifest = [&](const std::string& name, int entries) {
    Bytes b;
    b.Str(name).U16(static_cast<uint16_t>(entries));
    for (int i = 0; i < entries; ++i) {
      const std::string& content = contents[i % 3];
      b.Str("f" + std::to_string(i)).U8(i % 3 == 2).U32(static_cast<uint32_t>(content.size())).Raw(digests[i % 3].data);
    }
    ByteReader reader(b.data.data(), b.data.size());
    net_.OnResourceManifest(reader);
  };
#ifdef __linux__
  std::vector<std::unique_ptr<OpenCounter>> opens;
  for (const std::string& content : contents) opens.push_back(std::make_unique<OpenCounter>(CachePath(content)));
#endif
  manifest("flood", 10000);
  EXPECT_TRUE(Logged("[client] malformed resource from the server"));
  EXPECT_TRUE(listener_.started.empty());
#ifdef __linux__
  for (const auto& counter : opens) EXPECT_EQ(counter->Count(), 0);
#endif

  manifest("most", 256);
  ASSERT_EQ(listener_.started.size(), 1u);
  const std::vector<ScriptListener::File>& files = listener_.started[0].second;
  ASSERT_EQ(files.size(), 256u);
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_TRUE(files[i].content.SharesBufferWith(files[i % 3].content)) << i;
    EXPECT_EQ(files[i].content, contents[i % 3]) << i;
  }
  EXPECT_FALSE(files[0].content.SharesBufferWith(files[1].content));
#ifdef __linux__
  for (const auto& counter : opens) EXPECT_EQ(counter->Count(), 1);
#endif
}

// A digest named by several entries and downloaded: the first copy that arrives fills every entry of it with one
// buffer and starts the resource; the server's later copies find nothing missing.
TEST_F(ResourceDownloadTest, ADownloadedDigestFillsEveryEntryOfItWithOneBuffer) {
  const std::string content = "shared asset";
  Manifest("r",
           {{"a.bin", content, false}, {"main.lua", "x = 1"}, {"b.bin", content, false}, {"c.bin", content, false}});
  EXPECT_TRUE(Logged("[client] resource r: 4 of 4 file(s) to download, 0 KB from the cache"));
  File("r", 2, content, content);
  EXPECT_TRUE(listener_.started.empty()) << "main.lua is still missing";
  File("r", 1, "x = 1", "x = 1");
  ASSERT_EQ(listener_.started.size(), 1u);
  const std::vector<ScriptListener::File>& files = listener_.started[0].second;
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].content, content);
  EXPECT_TRUE(files[0].content.SharesBufferWith(files[2].content));
  EXPECT_TRUE(files[3].content.SharesBufferWith(files[2].content));
  EXPECT_EQ(files[1].content, "x = 1");
  File("r", 0, content, content);
  File("r", 3, content, content);
  EXPECT_EQ(listener_.started.size(), 1u);
}

// The server sends a copy for every entry of a digest; once the first filled them all, the others are dropped as
// they come, before their bytes are copied out of the message, while the resource waits and after it started.
TEST_F(ResourceDownloadTest, CopiesOfADigestAlreadyFilledAreDroppedUncopied) {
  const std::string big(1048576, 'b');
  Manifest("r", {{"a.bin", big, false}, {"b.bin", big, false}, {"c.bin", big, false}, {"main.lua", "x = 1"}});
  File("r", 0, big, big);
  const Bytes waiting = FileMessage("r", 1, big, big);
  const Bytes started = FileMessage("r", 2, big, big);
  {
    const test::LargestAllocation watch;
    File(waiting);
    EXPECT_LT(watch.bytes(), size_t{64} << 10) << "the largest allocation for a copy while the resource waits";
  }
  File("r", 3, "x = 1", "x = 1");
  ASSERT_EQ(listener_.started.size(), 1u);
  {
    const test::LargestAllocation watch;
    File(started);
    EXPECT_LT(watch.bytes(), size_t{64} << 10) << "the largest allocation for a copy after the start";
  }
  EXPECT_EQ(listener_.started.size(), 1u);
}

#ifndef _WIN32
// A disk that takes no more bytes: nothing short gets the cache name, and the resource still starts from memory.
TEST_F(ResourceDownloadTest, AFileThatCannotBeWrittenLeavesNoCacheEntry) {
  const std::string content = "return 'kept in memory'";
  Manifest("r", {{"a.lua", content}});
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit none{0, 0};
    setrlimit(RLIMIT_FSIZE, &none);
    File("r", 0, content, content);
    _exit(listener_.started.size() == 1 && listener_.started[0].second[0].content == content ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fs::exists(CachePath(content)));
  EXPECT_FALSE(fs::exists(CachePath(content).string() + ".part"));
}
#endif

// Over loopback: the server checks the request that the manifest brings, written from the wire format.
TEST_F(ResourceDownloadTest, TheRequestNamesTheMissingFilesInOrderWithTheirDigests) {
  namespace w = test::wire;
  const std::vector<w::ResourceFile> files = {{"client.lua", "print(1)", true},
                                              {"cached.txt", "already here", false},
                                              {"page/index.html", "<p>", false},
                                              {"z.bin", "zzz", false}};
  test::GameServerPeer server;
  ASSERT_NE(server.port(), 0);
  server.ServeResource("race", files);
  fs::create_directories(CachePath("already here").parent_path());
  std::ofstream(CachePath("already here"), std::ios::binary) << "already here";

  ASSERT_TRUE(net_.Connect("127.0.0.1", server.port()));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (listener_.started.empty() && std::chrono::steady_clock::now() < until) {
    net_.Service();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(listener_.started.size(), 1u);
  ASSERT_EQ(listener_.started[0].second.size(), 4u);
  EXPECT_EQ(listener_.started[0].second[1].content, "already here");
  EXPECT_EQ(listener_.started[0].second[3].content, "zzz");

  std::vector<uint16_t> asked;
  for (const test::ClientMessage& m : server.Messages()) {
    if (const auto request = w::ParseResourceRequest(m.bytes)) {
      for (const auto& [index, digest] : request->files) asked.push_back(index);
    }
  }
  EXPECT_EQ(asked, (std::vector<uint16_t>{0, 2, 3}));
  EXPECT_TRUE(server.RequestFaults().empty()) << server.RequestFaults().front();
}

// The server's own judgement of a request, so that a client slip is caught and not passed over.
TEST(ResourceRequestCheck, OrderRangeAndDigestsAreJudged) {
  namespace w = test::wire;
  const std::vector<w::ResourceFile> files = {{"a", "A"}, {"b", "B"}, {"c", "C"}};
  auto request = [&](const std::vector<std::pair<uint16_t, std::string>>& asked) {
    w::Bytes b;
    b.U8(85).Str("res").U16(static_cast<uint16_t>(asked.size()));
    for (const auto& [index, content] : asked) {
      const auto digest = test::ReferenceSha256(content);
      b.U16(index).Raw(std::string(reinterpret_cast<const char*>(digest.data()), digest.size()));
    }
    return b.data;
  };
  const struct {
    const char* name;
    std::vector<std::pair<uint16_t, std::string>> asked;
    size_t faults;
  } cases[] = {
      {"ascending", {{0, "A"}, {2, "C"}}, 0}, {"descending", {{2, "C"}, {0, "A"}}, 1},
      {"twice", {{1, "B"}, {1, "B"}}, 1},     {"beyond", {{3, "A"}}, 1},
      {"other digest", {{1, "A"}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = w::ParseResourceRequest(request(c.asked));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->resource, "res");
    EXPECT_EQ(w::ResourceRequestFaults(*parsed, files).size(), c.faults);
  }
  std::vector<uint8_t> cut = request({{0, "A"}});
  cut.pop_back();
  EXPECT_FALSE(w::ParseResourceRequest(cut).has_value());
}

}  // namespace
}  // namespace qor::client
