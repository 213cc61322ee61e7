#include <gtest/gtest.h>

#include "launcher/UpdateManifest.h"
#include "shared/UrlEscape.h"

namespace qor::launcher {
namespace {

TEST(UpdateManifest, BadManifestsThrow) {
  const char* cases[] = {
      R"({"files": []})",
      R"({"version": "2"})",
      R"({"version": 2, "files": []})",
      R"({"version": "2", "files": [{"path": "/abs", "size": 1, "sha256": "x"}]})",
      R"({"version": "2", "files": [{"path": "a/../../b", "size": 1, "sha256": "x"}]})",
      R"({"version": "2", "files": [{"path": "C:\\x", "size": 1, "sha256": "x"}]})",
      R"({"version": "2", "files": [{"path": "\\\\srv\\share\\x", "size": 1, "sha256": "x"}]})",
      R"({"version": "2", "files": [{"path": "a", "size": -1, "sha256": "x"}]})",
      R"({"version": "2", "files": [{"path": "a", "size": -0.5, "sha256": "x"}]})",
      R"({"version": "2", "files": [{"path": "a", "size": 1e30, "sha256": "x"}]})",
      R"({"version": "2", "files": [{"path": "a", "size": "12", "sha256": "x"}]})",
      R"({"version": "2", "files": [{"path": "a", "size": 1}]})",
      R"({"version": "2", "files": [)",
      R"({"version": "2", "files": {"a": {"path": "a", "size": 1, "sha256": "x"}}})",
      R"({"version": "2", "files": [{"path": "bin/nul.dll", "size": 1, "sha256": "x"}]})",
      R"({"version": "2", "files": [{"path": "a.dll.", "size": 1, "sha256": "x"}]})",
      // One path twice, also in other case or with the other separator.
      R"({"version": "2", "files": [{"path": "a.dll", "size": 1, "sha256": "x"}, {"path": "a.dll", "size": 1, "sha256": "x"}]})",
      R"({"version": "2", "files": [{"path": "a.dll", "size": 1, "sha256": "x"}, {"path": "A.DLL", "size": 1, "sha256": "x"}]})",
      R"({"version": "2", "files": [{"path": "d/a", "size": 1, "sha256": "x"}, {"path": "d\\a", "size": 1, "sha256": "x"}]})",
      R"({"version": "2", "files": [{"path": "\u00e9t\u00e9.dll", "size": 1, "sha256": "x"}, {"path": "\u00c9T\u00c9.DLL", "size": 1, "sha256": "x"}]})",
      // The updater's own folder: a file installed below "stage" goes with it, and the pending list says
      // what the cleanup deletes.
      R"({"version": "2", "files": [{"path": "update/pending-old.txt", "size": 1, "sha256": "x"}]})",
      R"({"version": "2", "files": [{"path": "Update\\stage\\a.dll", "size": 1, "sha256": "x"}]})",
      R"({"version": "2", "files": [{"path": "UPDATE", "size": 1, "sha256": "x"}]})",
      // A version that "VERSION.txt" would not give back as itself: empty, blank, or with a line end.
      R"({"version": "", "files": []})",
      R"({"version": " \t", "files": []})",
      R"({"version": "2 ", "files": []})",
      R"({"version": "2\r\n", "files": []})",
  };
  for (const char* text : cases) EXPECT_ANY_THROW(ParseUpdateManifest(text)) << text;
}

TEST(UpdateManifest, FieldsSizesAndUrls) {
  const UpdateManifest m = ParseUpdateManifest(
      R"({"version": "1.2", "base": "client/", "files": [{"path": "bin\\a b.dll", "size": 1024.7, "sha256": "ab"},
          {"path": "updates/x", "size": 1, "sha256": "ef"},
          {"path": "x", "size": 18446744073709551615, "sha256": "cd"}]})");
  EXPECT_EQ(m.version, "1.2");
  EXPECT_EQ(m.base, "client/");
  ASSERT_EQ(m.files.size(), 3u);
  EXPECT_EQ(m.files[0].size, 1024u);
  EXPECT_EQ(m.files[2].size, 18446744073709551615u);
  EXPECT_EQ(UrlEscape(m.files[0].path), "bin%5Ca%20b.dll");
  EXPECT_EQ(UrlEscape("a-b_c.d~e/F9\xC3\xA9"), "a-b_c.d~e/F9%C3%A9");
  EXPECT_EQ(DownloadBase("https://u.example/files/qor-client.json", "client/"), "https://u.example/files/client/");
  EXPECT_EQ(DownloadBase("manifest", "b/"), "b/");
  EXPECT_EQ(FirstLineTrimmed("1.2.3 \t\r\nsecond"), "1.2.3");
  EXPECT_EQ(FirstLineTrimmed(""), "");
}

}  // namespace
}  // namespace qor::launcher
