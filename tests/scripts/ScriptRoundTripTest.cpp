// A client resource end to end: manifest, download, cache, start in its sandbox, and a script
// event from the server answered back to it; a second connection takes the files from the cache.

#include <gtest/gtest.h>

#include <thread>

#include "client/net/NetClient.h"
#include "client/scripts/ClientScripts.h"
#include "tests/peers/game_server/GameServerPeer.h"
#include "tests/support/NullGame.h"
#include "tests/support/ReferenceSha256.h"
#include "tests/support/TempFolder.h"

namespace qor::client {
namespace {

namespace w = qor::test::wire;

const std::string kScript = R"(
  events.onServer("ping", function(n, text)
    events.emitServer("pong", n * 2, text .. "!", RESOURCE_NAME)
  end)
)";
const std::string kPage = "<html>page</html>";

std::string Digest(const std::string& content) {
  const auto d = test::ReferenceSha256(content);
  return std::string(reinterpret_cast<const char*>(d.data()), d.size());
}

std::vector<uint8_t> Manifest() {
  w::Bytes b;
  b.U8(8).Str("race").U16(2);
  b.Str("client/main.lua").U8(1).U32(static_cast<uint32_t>(kScript.size())).Raw(Digest(kScript));
  b.Str("page/index.html").U8(0).U32(static_cast<uint32_t>(kPage.size())).Raw(Digest(kPage));
  return b.data;
}

std::vector<uint8_t> FileMessage(uint16_t index, const std::string& content) {
  w::Bytes b;
  b.U8(86).Str("race").U16(index).Raw(Digest(content)).U32(static_cast<uint32_t>(content.size())).Raw(content);
  return b.data;
}

struct Session {
  // The network client goes first at the end, as at unload: it still calls the script host then.
  Session(const test::TempFolder& folder, uint16_t port) : scripts(&game, &net), net(&game, "Vito") {
    net.SetListener(&scripts);
    net.SetCacheFolder((folder.path() / "cache" / "resources").wstring());
    connected = net.Connect("127.0.0.1", port);
  }
  bool ServiceUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 1500 && !done(); ++i) {
      net.Service();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  test::NullGame game;
  ClientScripts scripts;
  NetClient net;
  bool connected = false;
};

TEST(ScriptRoundTrip, DownloadStartAndAnswerThenFromTheCache) {
  test::GameServerPeer server;
  w::Welcome welcome;
  welcome.id = 3;
  server.AnswerHelloWithWelcome(welcome);
  server.SetAfterWelcome({Manifest()});
  server.SetObserver([&](const test::ClientMessage& message) {
    if (message.id() != 85) return;  // a resource request: send what it asks for
    server.Send(FileMessage(0, kScript));
    server.Send(FileMessage(1, kPage));
  });
  test::TempFolder folder;

  auto countOf = [&](uint8_t id) {
    int n = 0;
    for (const auto& m : server.Messages()) n += m.id() == id;
    return n;
  };
  {
    Session session(folder, server.port());
    ASSERT_TRUE(session.connected);
    ASSERT_TRUE(session.ServiceUntil([&] { return session.scripts.FindRunning("race") != nullptr; }));
    EXPECT_EQ(countOf(85), 1);
    EXPECT_EQ((*session.scripts.FindRunning("race")->files)["page/index.html"], kPage);

    w::Bytes ping;
    ping.U8(9).Str("race").Str("ping");  // a server script event
    w::PutValues(ping, {w::Num(21), w::Text("hi")});
    ASSERT_TRUE(server.Send(ping.data));
    auto pong = [&]() -> std::optional<std::vector<uint8_t>> {
      for (const auto& m : server.Messages()) {
        if (m.id() == 64) return m.bytes;
      }
      return std::nullopt;
    };
    ASSERT_TRUE(session.ServiceUntil([&] { return pong().has_value(); }));
    w::Bytes want;
    want.U8(64).Str("race").Str("pong");
    w::PutValues(want, {w::Num(42), w::Text("hi!"), w::Text("race")});
    EXPECT_EQ(*pong(), want.data);
  }

  Session again(folder, server.port());
  ASSERT_TRUE(again.ServiceUntil([&] { return again.scripts.FindRunning("race") != nullptr; }));
  EXPECT_EQ(countOf(85), 1);  // everything came from the cache
  EXPECT_TRUE(server.ChannelFaults().empty());
}

}  // namespace
}  // namespace qor::client
