#include <gtest/gtest.h>

#include <fstream>

#include "client/runtime/NetClient.h"
#include "shared/Log.h"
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
  void File(const std::string& name, uint16_t index, const std::string& announced, const std::string& bytes) {
    Bytes b;
    b.Str(name).U16(index).Digest(announced).U32(static_cast<uint32_t>(bytes.size())).Raw(bytes);
    ByteReader reader(b.data.data(), b.data.size());
    net_.OnResourceFile(reader);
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

}  // namespace
}  // namespace qor::client
