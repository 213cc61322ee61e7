#include "launcher/MasterList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "shared/Log.h"
#include "shared/Settings.h"
#include "tests/peers/http_service/HttpServiceInfo.h"
#include "tests/support/TempFolder.h"

namespace qor::launcher {
namespace {

using namespace std::chrono_literals;

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10000ms) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

std::string TestFolder() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  return std::string("master/") + info->name();
}

// How many GET requests the service has had for the path.
int Hits(const test::HttpService& service, const std::string& path) {
  HINTERNET session = WinHttpSession(L"qor-test");
  std::string body;
  std::string error = HttpGet(session, service.Https("/_hits" + path), [&](const uint8_t* data, size_t size) {
    body.append(reinterpret_cast<const char*>(data), size);
    return true;
  });
  WinHttpCloseHandle(session);
  return error.empty() ? std::stoi(body) : -1;
}

const std::string kTwo = R"({"servers": [{"address": "1.2.3.4:27015"}, {"address": "b", "online": "no"},
                                        {"address": "c", "online": false}, {"address": 7}]})";

TEST(MasterList, PublishesAndMovesTheGenerationOnlyOnChange) {
  auto service = test::TestHttpService();
  std::string path = "/" + TestFolder() + "/servers.json";
  test::ServeFile(path.substr(1), kTwo);
  MasterList list(service.Https(path));
  ASSERT_TRUE(WaitFor([&] { return list.Snapshot().state == kMasterListLoaded; }));
  MasterListSnapshot first = list.Snapshot();
  EXPECT_EQ(first.addresses, (std::vector<std::string>{"1.2.3.4:27015", "b"}));
  EXPECT_EQ(first.generation, 1u);
  EXPECT_EQ(first.error, "");

  int hits = Hits(service, path);
  list.Refresh();  // the same list again
  ASSERT_TRUE(WaitFor([&] { return Hits(service, path) > hits; }));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(list.Snapshot().generation, 1u);

  test::ServeFile(path.substr(1), R"({"servers": []})");
  list.Refresh();
  ASSERT_TRUE(WaitFor([&] { return list.Snapshot().generation == 2; }));
  EXPECT_TRUE(list.Snapshot().addresses.empty());
  EXPECT_EQ(list.Snapshot().state, kMasterListLoaded);
}

TEST(MasterList, OutageKeepsTheAddressesWithTheErrorState) {
  auto service = test::TestHttpService();
  std::string path = "/" + TestFolder() + "/servers.json";
  test::ServeFile(path.substr(1), kTwo);
  MasterList list(service.Https(path));
  ASSERT_TRUE(WaitFor([&] { return list.Snapshot().state == kMasterListLoaded; }));

  test::RemoveServedFile(path.substr(1));
  list.Refresh();
  ASSERT_TRUE(WaitFor([&] { return list.Snapshot().state == kMasterListFailed; }));
  MasterListSnapshot failed = list.Snapshot();
  EXPECT_EQ(failed.error, "HTTP 404");
  EXPECT_EQ(failed.addresses, (std::vector<std::string>{"1.2.3.4:27015", "b"}));
  EXPECT_EQ(failed.generation, 1u);
  bool logged = false;
  for (const std::string& line : GetRecentLogLines()) {
    logged = logged || line.find("[servers] " + service.Https(path) + ": HTTP 404") != std::string::npos;
  }
  EXPECT_TRUE(logged);

  test::ServeFile(path.substr(1), "not json");
  list.Refresh();
  ASSERT_TRUE(WaitFor([&] { return list.Snapshot().error == "bad answer"; }));
  EXPECT_EQ(list.Snapshot().state, kMasterListFailed);
  EXPECT_EQ(list.Snapshot().generation, 1u);
}

// A document of exactly `size` bytes naming one server, padded inside a key the list ignores.
std::string DocumentOfSize(size_t size) {
  std::string head = R"({"servers": [{"address": "big"}], "pad": ")";
  std::string tail = "\"}";
  return head + std::string(size - head.size() - tail.size(), 'p') + tail;
}

TEST(MasterList, BodyCapIsFourMebibytesMinusOne) {
  auto service = test::TestHttpService();
  for (size_t size : {size_t{4194303}, size_t{4194304}}) {
    SCOPED_TRACE(size);
    std::string path = TestFolder() + "/" + std::to_string(size) + ".json";
    std::string document = DocumentOfSize(size);
    ASSERT_EQ(document.size(), size);
    test::ServeFile(path, document);
    MasterList list(service.Https("/" + path));
    ASSERT_TRUE(WaitFor([&] { return list.Snapshot().state != kMasterListLoading; }, 30000ms));
    MasterListSnapshot snapshot = list.Snapshot();
    if (size == 4194303) {
      EXPECT_EQ(snapshot.state, kMasterListLoaded);
      EXPECT_EQ(snapshot.addresses, std::vector<std::string>{"big"});
    } else {
      EXPECT_EQ(snapshot.state, kMasterListFailed);
      EXPECT_EQ(snapshot.error, "cancelled");
    }
  }
}

TEST(MasterList, RefreshDuringACycleStartsTheNextRightAfterIt) {
  auto service = test::TestHttpService();
  std::string file = TestFolder() + "/servers.json";
  std::string path = "/slow/600/" + file;
  test::ServeFile(file, R"({"servers": [{"address": "first"}]})");
  MasterList list(service.Https(path));  // the real 60 s cycle
  ASSERT_TRUE(WaitFor([&] { return Hits(service, path) == 1; }));
  test::ServeFile(file, R"({"servers": [{"address": "second"}]})");
  list.Refresh();  // while the first answer is still on its way
  ASSERT_TRUE(WaitFor([&] { return list.Snapshot().generation == 2; }));
  EXPECT_EQ(list.Snapshot().addresses, std::vector<std::string>{"second"});
}

TEST(MasterList, DestructorEndsAWaitingWorkerAtOnce) {
  auto service = test::TestHttpService();
  std::string path = "/" + TestFolder() + "/servers.json";
  test::ServeFile(path.substr(1), kTwo);
  auto list = std::make_unique<MasterList>(service.Https(path));
  ASSERT_TRUE(WaitFor([&] { return list->Snapshot().state == kMasterListLoaded; }));
  auto start = std::chrono::steady_clock::now();
  list.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST(MasterList, CyclesOnItsInterval) {
  auto service = test::TestHttpService();
  std::string path = "/" + TestFolder() + "/servers.json";
  test::ServeFile(path.substr(1), kTwo);
  MasterListOptions options;
  options.cycleInterval = 200ms;
  MasterList list(service.Https(path), options);
  EXPECT_TRUE(WaitFor([&] { return Hits(service, path) >= 3; }, 5000ms));
}

TEST(MasterList, UrlComesFromTheSettingsWithTheBuiltInDefault) {
  test::TempFolder folder;
  std::wstring ini = (folder.path() / "qor.ini").wstring();
  EXPECT_EQ(MasterListUrl(ini), "https://master.tarvex.net/api/servers");
  WriteIniString(ini, "launcher", "master_url", "");
  EXPECT_EQ(MasterListUrl(ini), kDefaultMasterListUrl);
  WriteIniString(ini, "launcher", "master_url", "https://127.0.0.1:4433/list");
  EXPECT_EQ(MasterListUrl(ini), "https://127.0.0.1:4433/list");
}

}  // namespace
}  // namespace qor::launcher
