#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <system_error>
#include <thread>

#include "launcher/UpdateCleanup.h"
#include "launcher/Updater.h"
#include "shared/Log.h"
#include "shared/Sha256.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

namespace qor::launcher {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

const std::string kUrl = "https://u.example/files/qor-client.json";
const std::string kBase = "https://u.example/files/";

std::string Hex(const std::string& bytes) { return Sha256Hex(*Sha256(bytes.data(), bytes.size())); }

// The update service: documents by URL, and the URLs asked for in order.
struct Service {
  std::map<std::string, std::string> documents;
  std::vector<std::string> asked;

  HttpFetch Session() {
    return [this](const std::string& url, const BodySink& sink) -> std::string {
      asked.push_back(url);
      const auto found = documents.find(url);
      if (found == documents.end()) return "HTTP 404";
      const std::string& body = found->second;
      for (size_t at = 0; at < body.size(); at += 7) {
        const size_t n = std::min<size_t>(7, body.size() - at);
        if (!sink(reinterpret_cast<const uint8_t*>(body.data() + at), n)) return "cancelled";
      }
      return "";
    };
  }
};

class UpdaterTest : public testing::Test {
 protected:
  UpdaterOptions Options() {
    UpdaterOptions options;
    options.openSession = [this] { return service_.Session(); };
    return options;
  }
  UpdaterStatus RunUpdate() {
    Updater updater(folder_.path(), kUrl, Options());
    updater.Run();
    return updater.Snapshot();
  }
  std::string Entry(const std::string& path, const std::string& bytes, const std::string& sha = "") {
    return R"({"path": ")" + path + R"(", "size": )" + std::to_string(bytes.size()) + R"(, "sha256": ")" +
           (sha.empty() ? Hex(bytes) : sha) + R"("})";
  }
  void Manifest(const std::string& version, const std::vector<std::string>& entries) {
    std::string files;
    for (const auto& e : entries) files += (files.empty() ? "" : ",") + e;
    service_.documents[kUrl] = R"({"version": ")" + version + R"(", "base": "client/", "files": [)" + files + "]}";
  }
  void Serve(const std::string& path, const std::string& bytes) {
    service_.documents[kBase + "client/" + path] = bytes;
  }

  test::TempFolder folder_;
  Service service_;
};

TEST_F(UpdaterTest, NoVersionFileMeansNoRequest) {
  EXPECT_EQ(RunUpdate().state, UpdaterState::NotApplicable);
  EXPECT_TRUE(service_.asked.empty());
}

TEST_F(UpdaterTest, SameVersionIsUpToDateWhateverTheFiles) {
  WriteVersionFile(folder_.path(), "1.0");
  Manifest("1.0", {Entry("a.dll", "new bytes")});
  const UpdaterStatus status = RunUpdate();
  EXPECT_EQ(status.state, UpdaterState::UpToDate);
  EXPECT_EQ(status.remoteVersion, "1.0");
  EXPECT_EQ(service_.asked.size(), 1u);
}

TEST_F(UpdaterTest, MatchingFilesOnlyRewriteTheVersion) {
  WriteFile(folder_.path() / "VERSION.txt", "1.0 \r\n");
  WriteFile(folder_.path() / "a.dll", "same");
  Manifest("1.1", {Entry("a.dll", "same")});
  EXPECT_EQ(RunUpdate().state, UpdaterState::UpToDate);
  EXPECT_EQ(ReadFile(folder_.path() / "VERSION.txt"), "1.1\r\n");
  EXPECT_EQ(service_.asked.size(), 1u);
}

TEST_F(UpdaterTest, InstallsStagedFilesAndAsksForARestartWhenItReplacedItself) {
  WriteVersionFile(folder_.path(), "1.0");
  WriteFile(folder_.path() / "QOR_launcher.exe", "old launcher");
  Manifest("1.1", {Entry("QOR_launcher.exe", "new launcher"), Entry("bin\\\\a b.dll", "library")});
  Serve("QOR_launcher.exe", "new launcher");
  Serve("bin%5Ca%20b.dll", "library");
  const UpdaterStatus status = RunUpdate();
  EXPECT_EQ(status.state, UpdaterState::RestartNeeded);
  EXPECT_EQ(status.filesDone, 2);
  EXPECT_EQ(status.bytesDone, status.bytesTotal);
  EXPECT_EQ(ReadFile(folder_.path() / "QOR_launcher.exe"), "new launcher");
  EXPECT_EQ(ReadFile(folder_.path() / "bin" / "a b.dll"), "library");
  EXPECT_FALSE(fs::exists(folder_.path() / "QOR_launcher.exe.old"));
  EXPECT_FALSE(fs::exists(folder_.path() / "update" / "stage"));
  EXPECT_EQ(ReadVersionFile(folder_.path()), "1.1");
}

TEST_F(UpdaterTest, WrongBytesAreTriedThreeTimesThenFailWithThePath) {
  WriteVersionFile(folder_.path(), "1.0");
  const std::string bytes = "right size";
  Manifest("1.1", {Entry("a.dll", bytes)});
  Serve("a.dll", "wrong size");  // same length, other bytes
  UpdaterStatus status = RunUpdate();
  EXPECT_EQ(status.state, UpdaterState::Failed);
  EXPECT_EQ(status.errorCode, kFileDownload);
  EXPECT_EQ(status.detail, "a.dll");
  EXPECT_EQ(status.bytesDone, 0u);
  EXPECT_EQ(service_.asked.size(), 4u);

  // Digits are compared as text: upper case never matches.
  std::string upper = Hex(bytes);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Manifest("1.1", {Entry("a.dll", bytes, upper)});
  Serve("a.dll", bytes);
  EXPECT_EQ(RunUpdate().errorCode, kFileDownload);
  EXPECT_FALSE(fs::exists(folder_.path() / "a.dll"));

  // A body that runs on past the listed size is cut off there instead of filling the disk.
  Manifest("1.1", {Entry("a.dll", bytes)});
  Serve("a.dll", bytes + std::string(1 << 20, 'x'));
  service_.asked.clear();
  status = RunUpdate();
  EXPECT_EQ(status.errorCode, kFileDownload);
  EXPECT_EQ(service_.asked.size(), 4u);
  EXPECT_LE(fs::file_size(folder_.path() / "update" / "stage" / "a.dll"), bytes.size());
  EXPECT_EQ(GetRecentLogLines(1).back().substr(13), "[update] a.dll: checksum mismatch");
}

TEST_F(UpdaterTest, AFailedInstallRestoresEveryReplacedFile) {
  WriteVersionFile(folder_.path(), "1.0");
  WriteFile(folder_.path() / "one.dll", "old one");
  WriteFile(folder_.path() / "blocker", "a file where a folder must go");
  Manifest("1.1", {Entry("one.dll", "new one"), Entry("two.dll", "new two"), Entry("blocker/three.dll", "3")});
  Serve("one.dll", "new one");
  Serve("two.dll", "new two");
  Serve("blocker/three.dll", "3");
  const UpdaterStatus status = RunUpdate();
  EXPECT_EQ(status.state, UpdaterState::Failed);
  EXPECT_EQ(status.errorCode, kInstallFailed);
  EXPECT_EQ(ReadFile(folder_.path() / "one.dll"), "old one");
  EXPECT_FALSE(fs::exists(folder_.path() / "one.dll.old"));
  EXPECT_EQ(ReadFile(folder_.path() / "two.dll"), "new two");  // had no earlier version
  EXPECT_EQ(ReadVersionFile(folder_.path()), "1.0");
}

// Installing one file twice, or a file and its own ".old" name, would move an original aside and then delete
// it: such a manifest is refused before anything is fetched.
TEST_F(UpdaterTest, AManifestWhosePathsClashLeavesTheOriginals) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // manifest path, served URL path
  } cases[] = {
      {"twice", {{"bin/a.dll", "bin/a.dll"}, {"bin\\\\a.dll", "bin%5Ca.dll"}}},
      {"with its old name", {{"bin/a.dll", "bin/a.dll"}, {"bin/A.dll.OLD", "bin/A.dll.OLD"}}},
      {"old name first", {{"bin/a.dll.old", "bin/a.dll.old"}, {"bin/a.dll", "bin/a.dll"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteVersionFile(folder_.path(), "1.0");
    WriteFile(folder_.path() / "bin" / "a.dll", "original");
    WriteFile(folder_.path() / "bin" / "a.dll.old", "original old");
    std::vector<std::string> entries;
    for (const auto& [path, url] : c.files) {
      entries.push_back(Entry(path, "new " + url));
      Serve(url, "new " + url);
    }
    Manifest("1.1", entries);
    service_.asked.clear();
    const UpdaterStatus status = RunUpdate();
    EXPECT_EQ(status.state, UpdaterState::Failed);
    EXPECT_EQ(status.errorCode, kBadManifest);
    EXPECT_EQ(ReadFile(folder_.path() / "bin" / "a.dll"), "original");
    EXPECT_EQ(ReadFile(folder_.path() / "bin" / "a.dll.old"), "original old");
    EXPECT_EQ(service_.asked.size(), 1u);
  }
}

TEST_F(UpdaterTest, AWorkerThatCannotStartLeavesTheUpdaterStartable) {
  WriteVersionFile(folder_.path(), "1.0");
  Manifest("1.0", {});
  int starts = 0;
  UpdaterOptions options = Options();
  options.startThread = [&starts](std::function<void()> body) {
    if (++starts == 1) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(body));
  };
  Updater updater(folder_.path(), kUrl, options);
  EXPECT_THROW(updater.Start(), std::system_error);
  EXPECT_FALSE(updater.Running());
  updater.Start();
  while (updater.Running()) std::this_thread::yield();
  EXPECT_EQ(updater.Snapshot().state, UpdaterState::UpToDate);
  EXPECT_EQ(starts, 2);
}

TEST_F(UpdaterTest, ManifestDownloadErrors) {
  WriteVersionFile(folder_.path(), "1.0");
  EXPECT_EQ(RunUpdate().errorCode, kManifestDownload);    // 404
  service_.documents[kUrl] = std::string(16777216, ' ');  // past the cap
  EXPECT_EQ(RunUpdate().errorCode, kManifestDownload);
  service_.documents[kUrl] = R"({"version": "2", "files": [{"path": "../x", "size": 1, "sha256": "x"}]})";
  EXPECT_EQ(RunUpdate().errorCode, kBadManifest);
}

}  // namespace
}  // namespace qor::launcher
